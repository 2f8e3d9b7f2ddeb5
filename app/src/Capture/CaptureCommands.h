#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class AppSettings;
class AreaCaptureCommand;
class AreaScreenshot;
class CaptureFileWindows;
class FullScreenshot;
class QScreen;
class QWidget;
class WindowScreenshot;
class PendingCaptureTracker;
class PerDisplayWindowSet;
class PointerOverlaySuppression;
class RecentCapturesRefresh;
class StillCaptureEngine;
class RegionSelectorPresenter;
class ScreenAccessCheck;
class ScreenshotPostActions;
class ScrollCaptureCommand;
class SelectorBackgroundCapture;

// The still-capture commands of the application and the collaborators they share: the region
// selector with its frozen pictures, the area screenshot, the post-actions and the refresh of the
// recent captures. The delegate makes one and supplies what lives elsewhere through `Hooks`.
// GUI thread only.
class CaptureCommands : public QObject {
    Q_OBJECT
public:
    // Seconds after start-up at which the screenshot engine readies its image source.
    static constexpr double warmUpDelay = 2.0;

    // What lives elsewhere in the application; each says what a capture does without it.
    struct Hooks {
        // Test seam: runs fn after the given number of seconds on the GUI thread; a single-shot
        // timer when unset.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
        // Applies the mode that was current before a capture, which brings its windows back;
        // unset, they come back with the next change of mode.
        std::function<void(OverlayMode)> applyMode;
        // The capture panel goes before a capture; unset, an open panel stays (and is left out of
        // the picture with our other windows).
        std::function<void()> hideCapturePanel;
        // The drawing tool palette, the drawing control bar, the recording HUD and the page
        // overview go out of sight; unset, they stay (and are left out of the picture).
        std::function<void()> orderOutToolWindows;
        // Shows a short notice ("Capture failed"); unset, none shows (the failure is logged).
        std::function<void(const QString&)> showToast;
        // The capture panel's window when it exists (a full capture hides it; its display is a
        // choice for screenshots), and the status handle's display; unset, neither is hidden or
        // chosen, and the pointer's display, else the main one, is captured.
        std::function<QWidget*()> capturePanelWindow;
        std::function<QScreen*()> statusItemScreen;
        // The tools' floating windows a full capture hides (see FullScreenshot::Hooks); unset,
        // only the per-display windows and the panel are hidden.
        std::function<QList<QWidget*>()> toolWindows;
    };

    // `screenAccess` is asked before a window or scrolling capture whether the screen can be read;
    // `engine` takes the picture of an area, display or window capture and writes its file.
    CaptureCommands(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        PendingCaptureTracker& pending, ScreenAccessCheck& screenAccess, StillCaptureEngine& engine,
        QObject* parent = nullptr);
    ~CaptureCommands() override;

    // Set before the first command runs; the collaborators read them through the delegate's hooks.
    Hooks hooks;

    void captureScreenshotArea();
    void captureScreenshotFull();
    void captureScreenshotFullFromPanel();
    void captureScreenshotWindowFromPanel();
    void captureScrollArea();
    QScreen* selectedScreenshotScreen();
    QList<QWidget*> collectOverlayWindows() const;
    void runOCR(const QUrl& file);
    void pinImage(const QUrl& file);
    // The annotation editor over the file: true after a capture (the fresh file may go to the
    // trash once annotated), false for an existing capture opened from the recent captures.
    void openAnnotationEditor(const QUrl& file, bool sourceIsTemporary);
    void openTrim(const QUrl& file);

    RegionSelectorPresenter& regionSelector() const { return *selector_; }
    SelectorBackgroundCapture& selectorBackgrounds() const { return *backgrounds_; }
    AreaScreenshot& areaScreenshot() const { return *screenshot_; }
    AreaCaptureCommand& areaCapture() const { return *area_; }
    ScreenshotPostActions& postActions() const { return *postActions_; }
    RecentCapturesRefresh& recentCaptures() const { return *recents_; }
    FullScreenshot& fullScreenshot() const { return *full_; }
    WindowScreenshot& windowScreenshot() const { return *window_; }
    CaptureFileWindows& fileWindows() const { return *files_; }
    ScrollCaptureCommand& scrollCapture() const { return *scroll_; }

private:
    void schedule(double seconds, std::function<void()> fn);

    std::unique_ptr<SelectorBackgroundCapture> backgrounds_;
    std::unique_ptr<RegionSelectorPresenter> selector_;
    std::unique_ptr<RecentCapturesRefresh> recents_;
    std::unique_ptr<ScreenshotPostActions> postActions_;
    std::unique_ptr<AreaScreenshot> screenshot_;
    std::unique_ptr<AreaCaptureCommand> area_;
    std::unique_ptr<FullScreenshot> full_;
    std::unique_ptr<WindowScreenshot> window_;
    std::unique_ptr<CaptureFileWindows> files_;
    std::unique_ptr<ScrollCaptureCommand> scroll_;
};
