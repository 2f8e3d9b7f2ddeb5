#pragma once

#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>
#include <QuorlinRecordingKit/Recovery/RecordingRecovery.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class DrawingToolDisplay;
class MicrophoneAccessCheck;
class ModeController;
class PendingCaptureTracker;
class PerDisplayWindowSet;
class QScreen;
class RecordingHUDWindow;
class RecordingRegionBorderWindow;
class RegionSelectorPresenter;
class ScreenAccessCheck;

// What the quit's wait shows: whether anything is still being finished, how far the mix-down
// is (none before it begins) and which video it is.
struct QuitWaitSource {
    std::function<bool()> finishing;
    std::function<std::optional<double>()> progress;
    std::function<std::optional<QString>()> file;
};
enum class QuitWaitChoice {
    finished, // the finishing ended while waiting
    leaveForNextStart, // the teacher quits now; the mix-down is done at the next start
    stay, // the teacher does not quit after all
};

// The controller's side of screen recording: the commands that start and stop a recording of a
// display or a region (Alt+Shift+R, the capture panel, an Alt drag in the area selector), the
// countdown and the red border, the live effects switched on for the recording and restored
// afterwards, the recorder's callbacks, the one-second time code and the HUD. It owns the one
// recorder of the process, and the recovery that finishes, at the start, the recordings an
// earlier run could not (the teacher is told of each in one sentence). GUI thread only.
class RecordingCommands : public QObject {
    Q_OBJECT
public:
    // Regions this small (points, either side, after clipping to the display) are refused.
    static constexpr double smallestRegionSide = 10.0;
    // The border has this long to reach the screen before the stream starts.
    static constexpr double borderSettleDelay = 0.08;
    // A quit that cannot wait for the mix-down waits this long at most for the writers to close.
    static constexpr double quitFinishTimeout = 15.0;
    // A quit the teacher asked for waits this long for the files to be finished before it shows
    // how far the finishing is and offers to leave it for the next start.
    static constexpr double quitProgressDelay = 0.5;
    // A running recording that goes on changed (without sound, or with sound again) says so this
    // long: longer than a short notice, since it is read while the user's mind is elsewhere.
    static constexpr double noticeDuration = 8.0;

    // What lives elsewhere in the application. Each says what a recording does without it.
    struct Hooks {
        // The capture panel goes before a recording starts; unset, a panel that is open stays
        // open (and is left out of the video with our other windows).
        std::function<void()> hideCapturePanel;
        // Test seam: shows a short notice ("The recording region is too small."); the
        // application's toast when unset.
        std::function<void(const QString&)> showToast;
        // Test seam: the "Ready!" bubble on a display as the recording starts; the application's
        // bubble when unset.
        std::function<void(QScreen*)> showReadyBubble;
        // A finished recording is listed in the recent captures and opened in the trim editor;
        // unset, the file is saved all the same, listed at the recent list's next refresh, and
        // no editor opens.
        std::function<void(const QString& path)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QString& path)> openTrim;
        // The status handle follows the recording state and its time code; unset, the HUD and
        // the settings still do, the handle keeps its look.
        std::function<void()> setupMenuBar;
        std::function<void()> updateRecordingTitle;
        // Test seam: tells that a running recording goes on changed (no sound server answers, or
        // one answers again); a toast of noticeDuration when unset.
        std::function<void(const QString&)> showNotice;
        // Test seam: says why a recording failed; a warning alert through the modal router when
        // unset.
        std::function<void(const QString& title, const QString& text)> showAlert;
        // Test seam: tells what became of the recordings an earlier run could not finish; an
        // informational alert through the modal router when unset.
        std::function<void(const QString& title, const QString& text)> showInformation;
        // Test seam: makes (does not start) the countdown window; a CountdownOverlayWindow when
        // unset.
        std::function<CountdownOverlayWindow*(QScreen*, int seconds, std::function<void()> onFinish)> makeCountdown;
        // Test seam: runs fn after the given number of seconds; a single-shot timer when unset.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
        // The webcam overlay's X id while it is shown, so that it stays in the video; unset, the
        // overlay is left out of the video like our other windows.
        std::function<std::optional<quint32>()> visibleWebcamWindow;
        // Test seam: while a quit the teacher asked for waits for a recording to be finished, shows
        // how far it is and lets the teacher leave it for the next start or not quit; returns once
        // the finishing is over or the teacher chose. RecordingQuitWait when unset.
        std::function<QuitWaitChoice(const QuitWaitSource&)> waitWhileFinishing;
    };

    // `tools` gives the display under the pointer (a full-display recording's) and the drawing
    // tools' display (the HUD's); `modes` whether the drawing control bar carries the recording
    // controls (then the HUD stays out); `microphone` checks the chosen microphone before every
    // recording, with the alert that offers to turn it off; `screenAccess` whether the screen can
    // be read, asked before every start.
    RecordingCommands(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        PendingCaptureTracker& pending, RegionSelectorPresenter& selector, DrawingToolDisplay& tools,
        ModeController& modes, MicrophoneAccessCheck& microphone, ScreenAccessCheck& screenAccess,
        ScreenRecordingManager::Environment environment = {}, QObject* parent = nullptr);
    ~RecordingCommands() override;

    Hooks hooks;

    // How a quit treats a recording that is being finished.
    enum class QuitWait {
        // The teacher asked (Quit in the menu or the panel): it waits, with the progress shown and
        // the choice to leave the mix-down for the next start or not to quit.
        askTeacher,
        // A signal or the session's end: the mix-down is left for the next start at once (the
        // writers still close, a moment's work).
        leaveForNextStart,
    };
    enum class QuitFinish { done, leftForNextStart, quitCancelled };

    ScreenRecordingManager& recorder() const { return *recorder_; }

    // Stops a running recording; otherwise checks the microphone and asks for the display or
    // region and starts one. A full-display recording records the display under the pointer.
    void toggleRecording(bool chooseScreenForFullRecording);
    // A region chosen in the area selector with Alt held (global y-up points).
    void startRegionRecording(QScreen* screen, const QRectF& regionYUp);
    void togglePauseRecording();
    void stopRecording();
    // Places and shows the HUD while recording, hides it otherwise and while the drawing control
    // bar carries the recording controls.
    void showRecordingHUD();
    void orderOutRecordingHUD();
    // The drawing control bar shows the recording's controls: the HUD leaves the screen to it.
    void giveWayToControlBar();
    // A click seen anywhere (global y-up points).
    void logClickIfRecording(bool isLeft, const QPointF& globalPointYUp);
    // The recorded display went away.
    void screensChanged();
    // The quit path: a running recording is stopped, and its finishing (with that of a recovery
    // under way) waited for or left for the next start, as `wait` says.
    QuitFinish finishBeforeQuit(QuitWait wait);

    // At the start: the effects a recording had switched on are put back when it did not end
    // (a crash), and the recordings that did not finish are finished on a thread of their own.
    void recoverUnfinishedRecordings();
    RecordingRecovery& recovery() const { return *recovery_; }
    // A recording video not finished yet (being recorded, finished or recovered): not the
    // teacher's to open yet.
    bool isUnfinishedRecording(const QString& path) const;

    // The display of the last recording started from the toggle, else the primary one.
    QScreen* activeRecordingScreen() const;
    // A countdown or a start is under way (a second start is refused meanwhile).
    bool hasPendingStart() const { return pendingStart_; }
    RecordingHUDWindow* hudWindow() const { return hud_.get(); }
    RecordingRegionBorderWindow* borderWindow() const { return border_.get(); }
    CountdownOverlayWindow* countdownWindow() const { return countdown_; }

    static ScreenRecordingManager::Display displayOf(const QScreen* screen);

private:
    void startOn(
        QScreen* screen, std::optional<QRectF> regionQt, const std::optional<QString>& microphone, bool systemAudio);
    void prepare(QScreen* screen);
    void begin(QScreen* screen, std::optional<QRect> rect, std::optional<QString> microphone, bool systemAudio);
    QList<quint32> showRecordingRegionBorder(QScreen* screen, const QRect& region);
    void hideRecordingRegionBorder();
    // Our windows kept in the video by number: the webcam overlay shown as the recording starts.
    QList<quint32> recordingIncludedWindowNumbers() const;
    void prepareLectureToolWindowsForRecording(QScreen* screen);
    void restorePreRecordingEffects();
    void cleanupLectureToolRecordingPreparation();
    void setupRecordingCallbacks();
    void toast(const QString& text);
    // Asks whether the screen can be read (the user is told why not).
    bool screenIsReadable();
    void schedule(double seconds, std::function<void()> fn);

    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    PointerOverlaySuppression& suppression_;
    PendingCaptureTracker& pending_;
    RegionSelectorPresenter& selector_;
    DrawingToolDisplay& tools_;
    ModeController& modes_;
    MicrophoneAccessCheck& microphone_;
    ScreenAccessCheck& screenAccess_;
    std::unique_ptr<ScreenRecordingManager> recorder_;
    std::unique_ptr<RecordingRecovery> recovery_;
    std::unique_ptr<RecordingHUDWindow> hud_;
    std::unique_ptr<RecordingRegionBorderWindow> border_;
    QPointer<CountdownOverlayWindow> countdown_;
    QTimer recordingTimer_;
    // A quit is waiting for the finishing: a finished recording is not opened in the editor.
    bool quitting_ = false;
    bool pendingStart_ = false;
    quint32 recordingScreenID_ = 0;
};
