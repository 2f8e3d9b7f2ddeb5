#include "Recording/RecordingCommands.h"

#include "Capture/RegionSelectorPresenter.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/HotkeyCommands.h"
#include "Controller/ModeController.h"
#include "Controller/PendingCaptureTracker.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/ScreenAccessCheck.h"
#include "Drawing/DrawingWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarView.h"
#include "Recording/MicrophoneAccessCheck.h"
#include "Recording/RecordingQuitWait.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Where the recordings are noted and where they are written, as the recorder is told.
QString recordingJournalFolder(const ScreenRecordingManager::Environment& environment)
{
    return environment.journalFolder ? environment.journalFolder() : RecordingJournal::defaultFolder();
}

std::function<QStringList()> recordingFolders(const ScreenRecordingManager::Environment& environment)
{
    if (environment.captureDirectory)
        return [folder = environment.captureDirectory] { return QStringList { folder() }; };
    return [] { return QStringList { CaptureStorage::defaultCaptureDirectory() }; };
}

} // namespace

RecordingCommands::RecordingCommands(AppSettings& settings, PerDisplayWindowSet& windows,
    PointerOverlaySuppression& suppression, PendingCaptureTracker& pending, RegionSelectorPresenter& selector,
    DrawingToolDisplay& tools, ModeController& modes, MicrophoneAccessCheck& microphone,
    ScreenAccessCheck& screenAccess, ScreenRecordingManager::Environment environment, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windows_(windows)
    , suppression_(suppression)
    , pending_(pending)
    , selector_(selector)
    , tools_(tools)
    , modes_(modes)
    , microphone_(microphone)
    , screenAccess_(screenAccess)
    , recorder_(std::make_unique<ScreenRecordingManager>(environment, nullptr))
    , recovery_(std::make_unique<RecordingRecovery>(recordingJournalFolder(environment), recordingFolders(environment)))
{
    hooks.showToast = [](const QString& text) {
        TransientToast::show(text, HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
    };
    hooks.showNotice = [](const QString& text) {
        TransientToast::show(text, HotkeyCommands::toastAccent(), noticeDuration);
    };
    hooks.showReadyBubble = [](QScreen* screen) {
        TransientToast::showQuorlinReady(
            L::t(QStringLiteral("준비 완료!"), QStringLiteral("Ready!"), QStringLiteral("រួចរាល់!")), screen, 1.2,
            QuorlinReadyPlacement::center);
    };
    const auto alertWithOK = [](QuorlinAlert::Style style) {
        return [style](const QString& title, const QString& text) {
            QuorlinAlert alert;
            alert.title = title;
            alert.text = text;
            alert.style = style;
            alert.buttons = { L::t(QStringLiteral("확인"), QStringLiteral("OK"), QString()) };
            QuorlinModalRouter::alert(alert);
        };
    };
    hooks.showAlert = alertWithOK(QuorlinAlert::Style::warning);
    hooks.showInformation = alertWithOK(QuorlinAlert::Style::informational);
    hooks.makeCountdown = [](QScreen* screen, int seconds, std::function<void()> onFinish) {
        return new CountdownOverlayWindow(screen, seconds, std::move(onFinish));
    };
    recordingTimer_.setInterval(1000);
    connect(&recordingTimer_, &QTimer::timeout, this, [this] {
        if (hooks.updateRecordingTitle)
            hooks.updateRecordingTitle();
    });
    setupRecordingCallbacks();
}

RecordingCommands::~RecordingCommands()
{
    // A recovery still at work leaves the rest for the next start and ends first.
    recovery_->onFinished = {};
    recovery_.reset();
    recorder_->onStateChange = {};
    recorder_->onPauseChange = {};
    recorder_->onError = {};
    recorder_->onFinished = {};
    recorder_->onNotice = {};
}

ScreenRecordingManager::Display RecordingCommands::displayOf(const QScreen* screen)
{
    ScreenRecordingManager::Display display;
    if (!screen)
        return display;
    display.displayID = DisplayIdentity::displayID(screen);
    display.frame = screen->geometry();
    display.scale = screen->devicePixelRatio();
    return display;
}

void RecordingCommands::toast(const QString& text)
{
    if (hooks.showToast)
        hooks.showToast(text);
}

bool RecordingCommands::screenIsReadable()
{
    return screenAccess_.ensureScreenRecordingPermission(
        L::t(QStringLiteral("화면 녹화 권한이 필요합니다"), QStringLiteral("Screen Recording permission required")),
        L::t(QStringLiteral("녹화를 하려면 이 데스크톱에서 화면을 읽을 수 있어야 합니다."),
            QStringLiteral("To record, Quorlin needs to read the screen of this desktop.")));
}

void RecordingCommands::schedule(double seconds, std::function<void()> fn)
{
    if (hooks.schedule) {
        hooks.schedule(seconds, std::move(fn));
        return;
    }
    QTimer::singleShot(qRound(seconds * 1000), this, std::move(fn));
}

QScreen* RecordingCommands::activeRecordingScreen() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (DisplayIdentity::displayID(screen) == settings_.recordingDisplayID())
            return screen;
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.first();
}

void RecordingCommands::toggleRecording(bool chooseScreenForFullRecording)
{
    if (recorder_->isRecording()) {
        stopRecording();
        return;
    }
    if (recorder_->isStopping())
        return;
    // One start at a time: a second one would replace the first one's border and effects.
    if (pendingStart_ || pending_.hasPendingPreparation()) {
        quorlinLog(QStringLiteral("Quorlin Recording: a start is already under way"));
        return;
    }
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    if (!screenIsReadable())
        return;
    const std::optional<QString> microphone = settings_.recordingAudioDeviceUID();
    const bool systemAudio = settings_.recordingCaptureSystemAudio();

    if (settings_.recordingRegionEnabled() || chooseScreenForFullRecording) {
        const bool region = settings_.recordingRegionEnabled();
        quorlinLog(QStringLiteral("Quorlin Recording: selecting region"));
        QPointer<RecordingCommands> self(this);
        selector_.presentRegionSelector(std::nullopt,
            region ? RegionSingleClickBehavior::windowOrScreen : RegionSingleClickBehavior::screen,
            RegionSelectorAccent::recording(), false, suppression_.beginPointerOverlaySuppression(),
            [self, region, microphone, systemAudio](
                QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease lease) {
                lease.end();
                if (!self || !screen || result.isCancelled())
                    return;
                self->settings_.setRecordingDisplayID(DisplayIdentity::displayID(screen));
                std::optional<QRectF> rect;
                if (region)
                    rect = ScreenCoordinates::toQt(result.rect);
                self->startOn(screen, rect, microphone, systemAudio);
            },
            // The selection shows the displays as the recording will: our own windows included.
            true);
        return;
    }
    QScreen* screen = tools_.preferredScreen();
    if (!screen)
        screen = activeRecordingScreen();
    if (!screen) {
        toast(L::t(
            QStringLiteral("녹화할 디스플레이를 찾을 수 없습니다"), QStringLiteral("No display available to record.")));
        return;
    }
    settings_.setRecordingDisplayID(DisplayIdentity::displayID(screen));
    startOn(screen, std::nullopt, microphone, systemAudio);
}

void RecordingCommands::startRegionRecording(QScreen* screen, const QRectF& regionYUp)
{
    if (recorder_->isRecording() || recorder_->isStopping() || pendingStart_ || !screen)
        return;
    if (!screenIsReadable())
        return;
    startOn(screen, ScreenCoordinates::toQt(regionYUp), settings_.recordingAudioDeviceUID(),
        settings_.recordingCaptureSystemAudio());
}

void RecordingCommands::startOn(
    QScreen* screen, std::optional<QRectF> regionQt, const std::optional<QString>& microphone, bool systemAudio)
{
    // Every start, whichever way it came: a missing or unplugged microphone would record
    // silently. The alert says so and offers to turn it off; the user starts again. Checked once
    // the display or region is known, so that asking the sound server never holds up the
    // region selection.
    if (!microphone_.ensure())
        return;
    std::optional<QRect> rect;
    if (regionQt) {
        const QRectF clipped = regionQt->normalized() & QRectF(screen->geometry());
        if (clipped.width() <= smallestRegionSide || clipped.height() <= smallestRegionSide) {
            toast(L::t(
                QStringLiteral("녹화할 영역이 너무 작습니다"), QStringLiteral("The recording region is too small.")));
            return;
        }
        rect = clipped.toAlignedRect() & screen->geometry();
    }
    quorlinLog(QStringLiteral("Quorlin Recording: display=%1 frame=%2,%3 %4x%5 region=%6 microphone=%7")
                   .arg(screen->name())
                   .arg(screen->geometry().x())
                   .arg(screen->geometry().y())
                   .arg(screen->geometry().width())
                   .arg(screen->geometry().height())
                   .arg(rect ? QStringLiteral("%1,%2 %3x%4")
                                   .arg(rect->x())
                                   .arg(rect->y())
                                   .arg(rect->width())
                                   .arg(rect->height())
                             : QStringLiteral("none"))
                   .arg(microphone.value_or(QStringLiteral("off"))));
    prepare(screen);
    pendingStart_ = true;
    recordingScreenID_ = DisplayIdentity::displayID(screen);
    // The audio streams open now: their first samples take up to 2 s.
    recorder_->prepareAudio(systemAudio, microphone);
    const int seconds = settings_.recordingCountdownSeconds();
    QPointer<QScreen> target(screen);
    if (seconds < 1 || !hooks.makeCountdown) {
        if (hooks.showReadyBubble)
            hooks.showReadyBubble(screen);
        begin(screen, rect, microphone, systemAudio);
        return;
    }
    QPointer<RecordingCommands> self(this);
    auto window = std::make_shared<QPointer<CountdownOverlayWindow>>();
    *window = hooks.makeCountdown(screen, seconds, [self, window, target, rect, microphone, systemAudio] {
        if (!self)
            return;
        self->pending_.countdownFinished().end();
        if (!target) {
            self->pendingStart_ = false;
            self->recorder_->cancelPreparedAudio();
            self->restorePreRecordingEffects();
            self->cleanupLectureToolRecordingPreparation();
            return;
        }
        if (self->hooks.showReadyBubble)
            self->hooks.showReadyBubble(target);
        self->begin(target, rect, microphone, systemAudio);
    });
    if (countdown_ && countdown_ != *window && !countdown_->isVisible())
        countdown_->deleteLater();
    countdown_ = *window;
    pending_.countdownStarted([window] { return *window && (*window)->isVisible(); },
        [self, window] {
            if (*window)
                (*window)->cancel();
            if (self) {
                self->pendingStart_ = false;
                self->recorder_->cancelPreparedAudio();
            }
        },
        [self] {
            if (!self)
                return;
            self->restorePreRecordingEffects();
            self->cleanupLectureToolRecordingPreparation();
        });
    (*window)->start();
}

void RecordingCommands::prepare(QScreen* screen)
{
    if (!settings_.recordLectureToolsInRecording())
        return;
    prepareLectureToolWindowsForRecording(screen);
    if (settings_.recordingAutoEnableEffects()) {
        // Stored before the effects change: a start after a crash puts them back. One still
        // waiting to be put back holds the teacher's own values, which it keeps.
        if (!settings_.recordingEffectsToRestore())
            settings_.setRecordingEffectsToRestore(RecordingSettings::EffectsSnapshot {
                settings_.cursorHaloEnabled(), settings_.clickEffectsEnabled(), settings_.keyDisplayEnabled() });
        settings_.setCursorHaloEnabled(true);
        settings_.setClickEffectsEnabled(true);
        settings_.setKeyDisplayEnabled(true);
    }
}

void RecordingCommands::begin(
    QScreen* screen, std::optional<QRect> rect, std::optional<QString> microphone, bool systemAudio)
{
    const QList<quint32> excluded = showRecordingRegionBorder(screen, rect.value_or(screen->geometry()));
    ScreenRecordingManager::StartRequest request;
    request.screen = displayOf(screen);
    if (rect)
        request.region = QRectF(*rect);
    request.audioDeviceUID = microphone;
    request.captureSystemAudio = systemAudio;
    request.includedWindowNumbers = recordingIncludedWindowNumbers();
    // The lesson tools are kept by their kind, whenever they show (not only those shown now): the
    // halo, a display's overlay that comes with the first click or key, a loupe or a canvas that
    // comes with its mode, and the windows of a display rebuilt meanwhile.
    request.includeLessonToolWindows = settings_.recordLectureToolsInRecording();
    request.excludedWindowNumbers = excluded;
    request.includeQuorlinUI = settings_.recordQuorlinUI();
    QPointer<RecordingCommands> self(this);
    schedule(excluded.isEmpty() ? 0.0 : borderSettleDelay, [self, request]() mutable {
        if (!self)
            return;
        request.resolutionCap = self->settings_.recordingMaxResolution();
        request.frameRate = self->settings_.recordingMaxFPS();
        self->recorder_->start(request);
        self->pendingStart_ = false;
    });
}

QList<quint32> RecordingCommands::showRecordingRegionBorder(QScreen* screen, const QRect& region)
{
    hideRecordingRegionBorder();
    const QRect r = region.normalized() & screen->geometry();
    if (r.isEmpty() || r.width() <= smallestRegionSide || r.height() <= smallestRegionSide)
        return {};
    border_ = std::make_unique<RecordingRegionBorderWindow>(screen->geometry(), r, screen);
    border_->show();
    return border_->excludedWindowNumbers();
}

void RecordingCommands::hideRecordingRegionBorder()
{
    if (!border_)
        return;
    border_->hide();
    border_.reset();
}

QList<quint32> RecordingCommands::recordingIncludedWindowNumbers() const
{
    if (!hooks.visibleWebcamWindow)
        return {};
    const std::optional<quint32> webcam = hooks.visibleWebcamWindow();
    return webcam ? QList<quint32> { *webcam } : QList<quint32>();
}

void RecordingCommands::prepareLectureToolWindowsForRecording(QScreen* screen)
{
    // The lesson tools the recording keeps come to the front; a canvas or a loupe that no mode
    // uses stays off the screen (the recording keeps it by its kind should it come later), or it
    // would outlive the recording over the display.
    const quint32 display = DisplayIdentity::displayID(screen);
    if (OverlayWindow* window = windows_.overlayWindow(display))
        WindowStacker::shared().orderFront(window);
    if (DrawingWindow* window = windows_.drawingWindow(display); window && window->isActive())
        WindowStacker::shared().orderFront(window);
    if (ZoomWindow* window = windows_.zoomWindow(display))
        window->prepareForRecordingInclusion();
    const OverlayMode mode = settings_.mode();
    if (mode == OverlayMode::draw || mode == OverlayMode::presentation
        || settings_.lectureTheme() == LectureTheme::transparent) {
        if (QWidget* backdrop = windows_.lectureBackdrop(display))
            WindowStacker::shared().orderFront(backdrop);
    }
}

void RecordingCommands::restorePreRecordingEffects()
{
    const std::optional<RecordingSettings::EffectsSnapshot> snapshot = settings_.recordingEffectsToRestore();
    if (!snapshot)
        return;
    settings_.setCursorHaloEnabled(snapshot->cursorHalo);
    settings_.setClickEffectsEnabled(snapshot->clickEffects);
    settings_.setKeyDisplayEnabled(snapshot->keyDisplay);
    // Cleared once they are back: a process that ends in between puts them back at its next start.
    settings_.setRecordingEffectsToRestore(std::nullopt);
}

void RecordingCommands::cleanupLectureToolRecordingPreparation()
{
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::zoom) {
        for (ZoomWindow* window : windows_.zoomWindows())
            window->setActive(false);
    }
    if (mode == OverlayMode::draw || mode == OverlayMode::presentation)
        return;
    for (QWidget* backdrop : windows_.lectureBackdrops())
        backdrop->hide();
}

void RecordingCommands::setupRecordingCallbacks()
{
    QPointer<RecordingCommands> self(this);
    recorder_->onStateChange = [self](bool recording) {
        if (!self)
            return;
        self->pendingStart_ = false;
        quorlinLog(QStringLiteral("Quorlin Recording: state recording=%1").arg(recording ? 1 : 0));
        self->settings_.setIsRecording(recording);
        if (recording) {
            self->settings_.setRecordingStartDate(QDateTime::currentDateTime());
            self->recordingTimer_.start();
        } else {
            self->settings_.setRecordingStartDate(std::nullopt);
            self->settings_.setIsRecordingPaused(false);
            self->recordingTimer_.stop();
            self->restorePreRecordingEffects();
            self->cleanupLectureToolRecordingPreparation();
            self->hideRecordingRegionBorder();
        }
        if (self->hooks.setupMenuBar)
            self->hooks.setupMenuBar();
        if (self->hooks.updateRecordingTitle)
            self->hooks.updateRecordingTitle();
    };
    recorder_->onPauseChange = [self](bool paused) {
        if (!self)
            return;
        quorlinLog(QStringLiteral("Quorlin Recording: paused=%1").arg(paused ? 1 : 0));
        self->settings_.setIsRecordingPaused(paused);
        if (self->hooks.setupMenuBar)
            self->hooks.setupMenuBar();
        if (self->hooks.updateRecordingTitle)
            self->hooks.updateRecordingTitle();
        if (self->hud_)
            self->hud_->refresh();
    };
    recorder_->onError = [self](const QString& message) {
        if (!self)
            return;
        self->pendingStart_ = false;
        if (!self->recorder_->isRecording()) {
            self->restorePreRecordingEffects();
            self->cleanupLectureToolRecordingPreparation();
            self->hideRecordingRegionBorder();
        }
        quorlinLog(QStringLiteral("Quorlin Recording: error — %1")
                       .arg(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        if (self->hooks.showAlert)
            self->hooks.showAlert(
                L::t(QStringLiteral("녹화 오류"), QStringLiteral("Recording Error"), QStringLiteral("កំហុសក្នុងការថត")),
                message);
    };
    recorder_->onNotice = [self](const QString& message) {
        if (!self)
            return;
        quorlinLog(QStringLiteral("Quorlin Recording: notice — %1").arg(message));
        if (self->hooks.showNotice)
            self->hooks.showNotice(message);
    };
    recorder_->onFinished = [self](const QString& path) {
        if (!self)
            return;
        quorlinLog(QStringLiteral("Quorlin Recording: finished file=%1").arg(path));
        if (self->hooks.refreshRecentCapturesNowAndSoon)
            self->hooks.refreshRecentCapturesNowAndSoon(path);
        // A quit is waiting for it: no editor opens only to close again.
        if (self->hooks.openTrim && !self->quitting_)
            self->hooks.openTrim(path);
    };
}

void RecordingCommands::togglePauseRecording()
{
    if (!recorder_->isRecording())
        return;
    if (recorder_->isPaused())
        recorder_->resume();
    else
        recorder_->pause();
}

void RecordingCommands::stopRecording()
{
    recorder_->stop();
}

void RecordingCommands::showRecordingHUD()
{
    if (!settings_.isRecording()) {
        orderOutRecordingHUD();
        return;
    }
    if (modes_.drawingUtilityBarOwnsRecordingControls()) {
        // The drawing control bar shows the recording's controls instead.
        giveWayToControlBar();
        if (settings_.mode() == OverlayMode::draw)
            modes_.applyDrawingUtilityBarState(true);
        return;
    }
    QScreen* screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        screen = activeRecordingScreen();
    if (!screen)
        return;
    if (!hud_) {
        QPointer<RecordingCommands> self(this);
        hud_ = std::make_unique<RecordingHUDWindow>(settings_, [self] {
            if (self)
                self->togglePauseRecording();
        });
        // The webcam overlay's button keeps the control bar's rule: an overlay that is on can be
        // turned off during the recording, one that is off cannot come on (it would not be in
        // the video, which keeps the webcam overlay shown as the recording starts).
        AppSettings* settings = &settings_;
        RecordingHUDWindow::WebcamControl webcam;
        webcam.isOn = [settings] { return settings->webcamPIPEnabled(); };
        webcam.isEnabled = [settings] {
            return !DrawingUtilityBarView::webcamToggleDisabled(settings->isRecording(), settings->webcamPIPEnabled());
        };
        webcam.help = [settings] {
            return DrawingUtilityBarView::webcamToggleHelp(settings->isRecording(), settings->webcamPIPEnabled());
        };
        webcam.toggle = [settings] {
            quorlinLog(QStringLiteral("Quorlin Recording: HUD webcam %1")
                           .arg(settings->webcamPIPEnabled() ? QStringLiteral("off") : QStringLiteral("on")));
            settings->setWebcamPIPEnabled(!settings->webcamPIPEnabled());
        };
        hud_->setWebcamControl(std::move(webcam));
        connect(&settings_, &AppSettings::webcamPIPEnabledChanged, hud_.get(), qOverload<>(&QWidget::update));
    }
    // Ordering the window to the front shows it: ask before.
    const bool wasVisible = hud_->isVisible();
    hud_->positionAtTopRight(screen);
    WindowStacker::shared().orderFront(hud_.get());
    hud_->show();
    if (!wasVisible)
        quorlinLog(QStringLiteral("Quorlin Recording: HUD shown display=%1").arg(screen->name()));
}

void RecordingCommands::orderOutRecordingHUD()
{
    if (hud_)
        hud_->hide();
}

void RecordingCommands::giveWayToControlBar()
{
    if (hud_ && hud_->isVisible())
        quorlinLog(QStringLiteral("Quorlin Recording: HUD ordered out for the control bar"));
    orderOutRecordingHUD();
}

void RecordingCommands::logClickIfRecording(bool isLeft, const QPointF& globalPointYUp)
{
    recorder_->logClickIfRecording(isLeft, ScreenCoordinates::toQt(globalPointYUp));
}

void RecordingCommands::screensChanged()
{
    if (!recorder_->isRecording())
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (DisplayIdentity::displayID(screen) == recordingScreenID_)
            return;
    }
    recorder_->streamDidStop(
        ScreenRecordingManager::StreamStopReason::system, QStringLiteral("the recorded display is gone"));
}

RecordingCommands::QuitFinish RecordingCommands::finishBeforeQuit(QuitWait wait)
{
    const auto finishing
        = [this] { return recorder_->isRecording() || recorder_->isStopping() || recovery_->isRunning(); };
    if (!finishing())
        return QuitFinish::done;
    quitting_ = true;
    // Leaves what is left of the finishing for the next start and waits for the writers.
    const auto leave = [this] {
        recorder_->leaveFinishingForNextStart();
        recovery_->leaveForNextStart();
        const bool closed = recorder_->stopAndWait(quitFinishTimeout);
        recovery_->wait();
        quorlinLog(QStringLiteral("Quorlin Recording: quit leaves the finishing for the next start closed=%1")
                       .arg(closed ? 1 : 0));
        return QuitFinish::leftForNextStart;
    };
    if (wait == QuitWait::leaveForNextStart)
        return leave();

    quorlinLog(QStringLiteral("Quorlin Recording: finishing the recording before quitting"));
    recorder_->stop();
    // Most recordings are finished in a moment: the teacher sees nothing of it then.
    QElapsedTimer waited;
    waited.start();
    while (finishing() && waited.elapsed() < qint64(quitProgressDelay * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QuitWaitChoice choice = QuitWaitChoice::finished;
    if (finishing()) {
        QuitWaitSource source;
        source.finishing = finishing;
        source.progress = [this]() -> std::optional<double> {
            if (const std::optional<double> done = recorder_->finishingProgress())
                return done;
            return recovery_->progress();
        };
        source.file = [this]() -> std::optional<QString> {
            if (recorder_->isStopping() || recorder_->isRecording())
                return recorder_->outputPath();
            return recovery_->mixing();
        };
        choice = hooks.waitWhileFinishing ? hooks.waitWhileFinishing(source) : RecordingQuitWait::run(source);
    }
    switch (choice) {
    case QuitWaitChoice::finished:
        // The last reports may still be queued.
        QCoreApplication::processEvents();
        return QuitFinish::done;
    case QuitWaitChoice::leaveForNextStart:
        return leave();
    case QuitWaitChoice::stay:
        quorlinLog(QStringLiteral("Quorlin Recording: the quit was called off while finishing"));
        quitting_ = false;
        return QuitFinish::quitCancelled;
    }
    return QuitFinish::done;
}

void RecordingCommands::recoverUnfinishedRecordings()
{
    // Effects a recording switched on for its length, whose end never came (the process was
    // killed or crashed): back as the teacher had them.
    if (settings_.recordingEffectsToRestore() && !recorder_->isRecording() && !pendingStart_) {
        quorlinLog(QStringLiteral("Quorlin Recording: effects put back after a recording that did not end"));
        restorePreRecordingEffects();
    }
    QPointer<RecordingCommands> self(this);
    recovery_->onFinished = [self](const QList<RecordingRecovery::Report>& reports) {
        if (!self)
            return;
        QStringList sentences;
        for (const RecordingRecovery::Report& report : reports) {
            const QString sentence = RecordingRecovery::message(report);
            if (sentence.isEmpty())
                continue;
            quorlinLog(QStringLiteral("Quorlin Recording: recovered — %1").arg(sentence));
            sentences.append(sentence);
            if (self->hooks.refreshRecentCapturesNowAndSoon) {
                if (QFileInfo::exists(report.video))
                    self->hooks.refreshRecentCapturesNowAndSoon(report.video);
                if (report.voice)
                    self->hooks.refreshRecentCapturesNowAndSoon(*report.voice);
            }
        }
        // A quit that waited for it does not stop for an alert: the log tells.
        if (!sentences.isEmpty() && self->hooks.showInformation && !self->quitting_)
            self->hooks.showInformation(L::t(QStringLiteral("끝나지 않은 녹화"), QStringLiteral("Unfinished Recording"),
                                            QStringLiteral("ការថតដែលមិនទាន់បញ្ចប់")),
                sentences.join(QLatin1Char('\n')));
    };
    recovery_->start();
}

bool RecordingCommands::isUnfinishedRecording(const QString& path) const
{
    return recorder_->isUnfinished(path) || recovery_->isPending(path);
}
