#pragma once

#include <QuorlinApp/Capture/StillCaptureEngine.h>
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

    using CaptureCompletion = StillCaptureEngine::Completion;

    // Each says what a full capture does without it.
    struct Hooks {
        // Test seam: runs fn after the given number of seconds on the GUI thread; a single-shot
        // timer when unset.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
        // Applies the mode in force before; unset, its windows come back with the next change of
        // mode.
        std::function<void(OverlayMode)> applyMode;
        // Unset, an open capture panel stays (it is hidden with the other windows of ours).
        std::function<void()> hideCapturePanel;
        // The recent captures list the new file, and the file gets the screenshot post-action;
        // unset, the file is saved all the same (listed at the next refresh, no post-action).
        std::function<void(const std::optional<QUrl>&)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QUrl&)> applyScreenshotPostAction;
        // Says "No display available to capture.", or why a picture reached the clipboard alone;
        // unset, nothing says it.
        std::function<void(const QString&)> showToast;
        // Test seam: where the pointer is (Qt's global coordinates); QCursor's when unset.
        std::function<QPoint()> pointerLocation;
        // Test seam: the screens shown; Qt's when unset.
        std::function<QList<QScreen*>()> screens;
        // Test seam: the main screen; Qt's primary screen when unset.
        std::function<QScreen*()> mainScreen;
        // The capture panel's window when it exists, and the screen it is on; unset, there is
        // no panel to hide or to choose the display by.
        std::function<QWidget*()> capturePanelWindow;
        // The screen of the status handle, when there is one; unset, the choice skips it.
        std::function<QScreen*()> statusItemScreen;
        // The floating windows of the tools that a full capture hides, in this order where they
        // exist: the presentation stage, the drawing tool palette, the drawing control bar, the
        // recording HUD, the recording region border, the page overview. Each tool joins with
        // its own window. Unset, only the per-display windows and the panel are hidden.
        std::function<QList<QWidget*>()> toolWindows;
        // The countdown window now, if any; unset, none is hidden.
        std::function<QWidget*()> countdownWindow;
    };

    // `engine` takes the picture of the display and writes the file.
    FullScreenshot(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        RegionSelectorPresenter& selector, StillCaptureEngine& engine, QObject* parent = nullptr);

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
    StillCaptureEngine& engine_;
};
