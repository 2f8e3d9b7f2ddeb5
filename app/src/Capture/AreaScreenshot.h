#pragma once

#include <QuorlinApp/Capture/StillCaptureEngine.h>
#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;
class PendingCaptureTracker;
class PerDisplayWindowSet;
class QScreen;

// Takes the screenshot of a selected rectangle. With a delay, a countdown runs first on the
// display that holds the rectangle's centre (a pending capture preparation that Escape may drop).
// Then the live tools' windows go out of sight (pointer overlays, drawing windows, magnifiers,
// backdrops, the tool bars, the recording HUD and the page overview), and the screenshot engine
// captures the rectangle: at once where its pictures leave out our windows anyway (the X frame
// source composes the screen without them), else 0.16 s later, once they have left the screen. When it answers, the
// mode that was current before is applied again, the recent captures are refreshed, a failure shows "Capture failed"
// (or, when only the file failed, why the picture is on the clipboard alone) and a file gets the screenshot
// post-action; the after-capture action runs last, then the lease held through the capture is returned. GUI thread
// only.
class AreaScreenshot : public QObject {
    Q_OBJECT
public:
    // The wait between hiding the windows and capturing, where pictures would show them.
    static constexpr double captureDelay = 0.16;

    using CaptureCompletion = StillCaptureEngine::Completion;

    struct Hooks {
        // Test seam: runs fn after the given number of seconds on the GUI thread; a single-shot
        // timer when unset.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
        // Applies an overlay mode (brings back the windows it uses); unset, they come back with
        // the next change of mode.
        std::function<void(OverlayMode)> applyMode;
        // Orders out the drawing tool palette, the drawing control bar, the recording HUD and
        // the page overview where they exist; unset, they stay (and are left out of the picture).
        std::function<void()> orderOutToolWindows;
        // The recent captures list the new file, and the file gets the screenshot post-action;
        // unset, the file is saved all the same (listed at the next refresh, no post-action).
        std::function<void(const std::optional<QUrl>&)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QUrl&)> applyScreenshotPostAction;
        // Shows the capture toast; unset, none shows (a failure is logged by the engine).
        std::function<void(const QString&)> showToast;
        // Test seam: makes (does not start) the countdown window for a display; a
        // CountdownOverlayWindow when unset.
        std::function<CountdownOverlayWindow*(QScreen* screen, int seconds, std::function<void()> onFinish)>
            makeCountdown;
        // Test seam: the screens shown; Qt's when unset.
        std::function<QList<QScreen*>()> screens;
        // Test seam: the main screen; Qt's primary screen when unset.
        std::function<QScreen*()> mainScreen;
    };

    // `engine` takes the picture and writes the file.
    AreaScreenshot(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        PendingCaptureTracker& pending, StillCaptureEngine& engine, QObject* parent = nullptr);
    ~AreaScreenshot() override;

    Hooks hooks;

    // `region` in global y-up points; `delay` in seconds (whole seconds count). `lease` is held
    // until the capture is over.
    void performAreaScreenshot(
        const QRectF& region, double delay, PointerOverlaySuppression::Lease lease, std::function<void()> afterCapture);

    // The most recent countdown (kept after it finished; none after a cancel).
    CountdownOverlayWindow* countdownWindow() const { return countdownWindow_; }

    // The display for a countdown: the first whose frame holds the rectangle's centre, else the
    // main one, else the first; -1 without displays. Frames and rectangle in the same space.
    static qsizetype countdownDisplayIndex(const QList<QRectF>& frames, qsizetype mainIndex, const QRectF& region);

    static QString captureFailedMessage();

private:
    void startCountdown(
        const QRectF& region, double delay, PointerOverlaySuppression::Lease lease, std::function<void()> afterCapture);
    void captureNow(const QRectF& region, PointerOverlaySuppression::Lease lease, std::function<void()> afterCapture);
    void captureFinished(OverlayMode savedMode, const std::optional<QUrl>& file, PointerOverlaySuppression::Lease lease,
        const std::function<void()>& afterCapture);
    void hideLiveWindows();

    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    PointerOverlaySuppression& suppression_;
    PendingCaptureTracker& pending_;
    StillCaptureEngine& engine_;
    QPointer<CountdownOverlayWindow> countdownWindow_;
};
