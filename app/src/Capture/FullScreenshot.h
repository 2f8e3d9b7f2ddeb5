#pragma once

#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;
class PerDisplayWindowSet;
class QScreen;
class QWidget;
class RegionSelectorPresenter;

// The screenshot of a whole display: the one under the pointer from a hot key, or the one the
// user clicks in the selector from the capture panel. The application's floating windows that
// would show in it go out of sight for the capture and come back afterwards, then the mode in
// force before is applied again. GUI thread only.
class FullScreenshot : public QObject {
    Q_OBJECT
public:
    // The wait between hiding the windows and capturing.
    static constexpr double captureDelay = 0.16;

    using CaptureCompletion = std::function<void(const std::optional<QUrl>& file)>;

    struct Hooks {
        std::function<void(double seconds, std::function<void()> fn)> schedule;
        // The screenshot engine for one display.
        std::function<void(QScreen* screen, bool includeAppName, CaptureCompletion completion)> captureScreen;
        std::function<void(OverlayMode)> applyMode;
        std::function<void()> hideCapturePanel;
        std::function<void(const std::optional<QUrl>&)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QUrl&)> applyScreenshotPostAction;
        std::function<void(const QString&)> showToast;
        // Where the pointer is (Qt's global coordinates); Qt's screens and the main one.
        std::function<QPoint()> pointerLocation;
        std::function<QList<QScreen*>()> screens;
        std::function<QScreen*()> mainScreen;
        // The capture panel's window when it exists, and the screen it is on.
        std::function<QWidget*()> capturePanelWindow;
        // The screen of the status handle, when there is one.
        std::function<QScreen*()> statusItemScreen;
        // The floating windows of the tools that a full capture hides, in this order where they
        // exist: the presentation stage, the drawing tool palette, the drawing control bar, the
        // recording HUD, the recording region border, the page overview. Each tool joins with
        // its own window.
        std::function<QList<QWidget*>()> toolWindows;
        // The countdown window now, if any.
        std::function<QWidget*()> countdownWindow;
    };

    FullScreenshot(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        RegionSelectorPresenter& selector, QObject* parent = nullptr);

    Hooks hooks;

    // The display for a screenshot: under the pointer, else the capture panel's, else the one
    // captured last, else the status handle's, else the main one, else the first; remembered as
    // the one captured last. None without displays.
    QScreen* selectedScreenshotScreen();
    // The display under the pointer, at once.
    void captureScreenshotFull();
    // The display the user clicks in the selector.
    void captureScreenshotFullFromPanel();
    void performFullScreenshot(QScreen* screen, std::function<void()> afterCapture);
    // The application's windows on view now that a full capture hides, in their order: the
    // capture panel, the tools' windows, the countdown, then the drawing, overlay, magnifier and
    // backdrop windows of every display.
    QList<QWidget*> collectOverlayWindows() const;

    static QString noDisplayMessage();

    // What the display choice looks at: the displays' frames and identifiers in Qt's order, and
    // positions in that list (-1: none).
    struct ScreenChoice {
        QList<QRect> frames;
        QList<quint32> displayIDs;
        std::optional<QPoint> pointer;
        int capturePanel = -1;
        quint32 lastDisplayID = 0;
        int statusItem = -1;
        int main = -1;
    };
    // The position of the chosen display, -1 without displays.
    static int chooseScreenshotScreen(const ScreenChoice& choice);

private:
    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    PointerOverlaySuppression& suppression_;
    RegionSelectorPresenter& selector_;
};
