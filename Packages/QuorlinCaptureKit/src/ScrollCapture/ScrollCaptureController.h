#pragma once

#include <QuorlinCaptureKit/Screenshot/CaptureSaving.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureControlWindow.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollImageStitcher.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollStepMatch.h>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class GlobalInputMonitor;
class PointerInjector;
class QScreen;
class ScrollCaptureSettingsProviding;

// One scrolling capture: grabs the selected rectangle again and again while its content scrolls
// (the user scrolls, or in auto mode the controller turns the wheel of the program under it),
// keeps the grabs that show something new and at the end stitches them on a worker thread into
// one PNG in the capture folder. A small panel beside the rectangle shows the progress; Done and
// Escape stop. The creator makes one per capture, sets `onFinished` and calls begin(); it drops
// the controller when `onFinished` reports. GUI thread only (the stitch runs on a worker).
class ScrollCaptureController : public QObject {
    Q_OBJECT
public:
    static constexpr double tick = 0.35;
    static constexpr double idleLimit = 3.0;
    static constexpr double firstIdleLimit = 10.0;
    static constexpr double panelHideDelay = 0.09;
    static constexpr double grabRetryDelay = 0.12;
    static constexpr int grabAttempts = 3;
    static constexpr double activationDelay = 0.4;
    // How long the panel says why and where the page ends (a jump too far to join in auto mode,
    // the frame limit) before the stitch starts; Done and Escape stitch at once meanwhile.
    static constexpr double endNoticeSeconds = 2.0;
    // Interactive mode: after a step that cannot be joined, the idle stop waits this long from the
    // teacher's last scroll (time to read the panel and scroll back).
    static constexpr double rejoinIdleLimit = 10.0;
    // One wheel notch scrolls this many points.
    static constexpr double notchPoints = 40;

    // What the window under the rectangle's centre is.
    struct Target {
        quint32 windowId = 0;
        qint64 processId = -1;
    };

    struct Environment {
        // Media time in seconds.
        std::function<double()> now;
        // Runs fn after the given number of seconds on the GUI thread, unless context is gone.
        std::function<void(double seconds, QObject* context, std::function<void()> fn)> schedule;
        // One picture of a rectangle (X pixels) scaled to `size`; null with the reason on failure.
        std::function<QImage(const QRect& nativeRect, const QSize& size, QString* error)> grab;
        // The front-most ordinary window of another program under a point (X pixels).
        std::function<std::optional<Target>(const QPoint& nativePoint)> detectTarget;
        std::function<void(quint32 windowId)> activateWindow;
        std::function<std::unique_ptr<PointerInjector>()> makeInjector;
        std::function<std::unique_ptr<GlobalInputMonitor>()> makeMonitor;
        std::function<QString()> captureDirectory;
        std::function<QDateTime()> currentDateTime;
        // Runs work off the GUI thread.
        std::function<void(std::function<void()> work)> runInBackground;
    };

    // The platform's pieces: the frame source, the window list, XTEST, the input monitor.
    static Environment defaultEnvironment();

    ScrollCaptureController(ScrollCaptureSettingsProviding& settings, Environment environment = defaultEnvironment(),
        QObject* parent = nullptr);
    ~ScrollCaptureController() override;

    // The saved PNG's path, or nothing when nothing was saved.
    std::function<void(const std::optional<QString>& file)> onFinished;
    // When the joined picture's file could not be written, why (the picture went to the clipboard
    // instead); none otherwise. Valid when `onFinished` reports.
    const std::optional<CaptureFileFailure>& fileFailure() const { return fileFailure_; }

    // `region` in global y-up points on `screen`.
    void begin(QScreen* screen, const QRectF& region);

    // The panel's Done and Escape; the panel closed by someone else.
    void stopAndStitch();
    void cancel();

    // The scroll distance (image pixels) a scroll of `magnitude` points should bring in an image
    // `imageHeight` pixels high of a rectangle `regionHeight` points high; none below 8 points.
    static std::optional<int> expectedScrollDeltaPixels(double magnitude, int imageHeight, double regionHeight);
    // Auto mode: pixels per step for a rectangle height in points and the step setting.
    static int autoStepPixels(double regionHeight, int autoStep);
    static double autoInterval(double interval);
    static int notchesForPixels(int pixels);
    // "Quorlin Shot - Scroll - yyyy-MM-dd HH.mm.ss.png"
    static QString fileName(const QDateTime& time);

    bool isCapturing() const { return isCapturing_; }
    bool isAutoMode() const { return isAutoMode_; }
    qsizetype frameCount() const { return frames_.size(); }
    ScrollCaptureControlWindow* controlWindow() const { return panel_; }

private:
    struct StitchJob {
        std::atomic<bool> stopEarly { false };
        std::atomic<bool> discard { false };
    };

    void schedule(double seconds, std::function<void()> fn);
    double now() const;
    bool loopCancelled(quint64 generation) const { return generation != generation_ || !isCapturing_; }
    void setStatus(const QString& text);
    void setCount();
    QRect nativeRect() const;
    // The capture display in root-window pixels.
    QRect nativeScreenRect() const;
    QPoint nativeCentre() const;

    void installScrollActivityMonitors();
    void removeScrollActivityMonitors();
    void releaseMonitor();
    void observeScroll(double vertical, double horizontal, const QPoint& nativePosition);

    using GrabDone = std::function<void(const QImage& image, const QString& error)>;
    void grabFrame(GrabDone done);
    void grabAttempt(int attempt, bool panelHidden, GrabDone done);
    void captureOneFrame(std::function<void()> then);

    void startInteractiveCapturing();
    void interactiveTick(quint64 generation);
    void interactiveStep(quint64 generation);
    void startAutoCapturing();
    void autoStep(quint64 generation);
    void autoAfterSleep(quint64 generation);
    // A loop that ended by itself stitches; one ended by Stop or Cancel does not.
    void loopEnded(quint64 generation);

    // How the content moved from the last kept frame to `image` (ScrollStepMatch); a frame that
    // moved becomes the one the next is measured against, as it is about to be kept.
    ScrollStepMatch::Kind stepFromLastKept(const QImage& image);
    // A frame that cannot be joined: logged, and the panel says where the page ends.
    void cannotJoin(ScrollStepMatch::Kind reason);
    // The frame limit is reached: the panel says so and where the page ends, then the stitch.
    void reachFrameLimit(quint64 generation);
    // The loop ends after the panel has shown its last word for a moment (no more scrolls count).
    void endAfterNotice(quint64 generation);

    void closePanel();
    void finish(const std::optional<QString>& file);
    CaptureSaving::Result savePNG(const QImage& image) const;
    static QString saveFailedLine();

    ScrollCaptureSettingsProviding& settings_;
    Environment env_;
    std::unique_ptr<GlobalInputMonitor> monitor_;
    std::unique_ptr<PointerInjector> injector_;
    QPointer<ScrollCaptureControlWindow> panel_;
    QList<ScrollCaptureFrame> frames_;
    QRectF captureRect_;
    QPointer<QScreen> captureScreen_;
    bool isCapturing_ = false;
    bool isAutoMode_ = true;
    bool monitoring_ = false;
    quint64 generation_ = 0;
    quint64 observedScrollSequence_ = 0;
    double observedScrollMagnitude_ = 0;
    double lastObservedScrollAt_ = 0;
    std::optional<Target> target_;
    std::shared_ptr<StitchJob> stitch_;
    bool finished_ = false;
    std::optional<CaptureFileFailure> fileFailure_;

    // Loop state.
    int maxFrames_ = 0;
    int count_ = 0;
    int failures_ = 0;
    quint64 lastSeq_ = 0;
    double lastMag_ = 0;
    // The wheel's magnitude when the last frame was kept.
    double keptMag_ = 0;
    // The wheel turned since the last kept frame and no grab has shown a change yet.
    bool turnNotShown_ = false;
    // The last step could not be joined: the panel's word stays until a frame joins again, and the
    // idle stop waits longer.
    std::optional<QString> rejoinMessage_;
    double idle_ = firstIdleLimit;
    int steps_ = 0;
    int step_ = 0;
    int stepPixels_ = 0;
    // Auto mode: wheel notches a step (halved when a step jumps too far to join).
    int notchesPerStep_ = 1;
    // The last kept frame as the step measurement reads it.
    std::shared_ptr<const ScrollStepMatch::Profile> lastKeptProfile_;
    double interval_ = 0;
    bool stalledOnce_ = false;
};
