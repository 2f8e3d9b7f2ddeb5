#include "Lecture/PresentationController.h"

#include "Controller/DrawingToolDisplay.h"
#include "Controller/HotkeyCommands.h"
#include "Controller/ModeController.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/ShellControls.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/SlideDeckOpening.h"
#include "Presentation/PresentationChromeBodies.h"
#include "Presentation/PresentationChromeWindow.h"
#include "Presentation/PresentationModeView.h"
#include "Presentation/PresentationModeWindow.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeAnchorStore.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

PresentationController::PresentationController(AppSettings& settings, ModeController& modes,
    LectureDisplayController& displays, DrawingToolDisplay& tools, PointerBroadcaster& pointer,
    RecordingCommands& recording, SlideDeckOpening& decks, ShellControls& shell, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modes_(modes)
    , displays_(displays)
    , tools_(tools)
    , pointer_(pointer)
    , recording_(recording)
    , decks_(decks)
    , shell_(shell)
{
    // The page overview is ours: a change of the presenter display closes it.
    displays_.hooks.orderOutThumbnailOverlay = [this] { orderOutThumbnailOverlay(); };
    mouseModeTimer_.setInterval(1000 / 30);
    connect(&mouseModeTimer_, &QTimer::timeout, this, &PresentationController::updatePresentationWindowMouseMode);
    // Screen control off again: the presenter draws and types on the stage, which takes the
    // keyboard back from the program clicked meanwhile (Escape and the tool keys reach it).
    connect(&settings_, &AppSettings::mousePassThroughEnabledChanged, this, [this](bool on) {
        if (on || !stage_ || !stage_->isVisible() || settings_.mode() != OverlayMode::presentation
            || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        if (hooks.activateWindow)
            hooks.activateWindow(stage_);
        else
            WindowStacker::shared().giveKeyboardToToolSurface(stage_);
    });
}

PresentationController::~PresentationController()
{
    displays_.hooks.orderOutThumbnailOverlay = {};
    tearDownPresentationChromeWindows();
    if (stage_)
        closeWindow(stage_);
    if (thumbnailOverlay_)
        closeWindow(thumbnailOverlay_);
    for (const QPointer<QWidget>& window : std::as_const(retired_))
        delete window.data();
}

std::optional<QRectF> PresentationController::slideSurfaceOn(const QScreen* screen) const
{
    if (!stage_ || !stage_->isVisible() || !screen || stage_->targetScreen() != screen)
        return std::nullopt;
    return stage_->slideSurfaceOnScreen();
}

PresentationModeWindow* PresentationController::presentationModeWindow() const
{
    return stage_.data();
}

PresentationChromeWindow* PresentationController::chromeWindow(PresentationChromeSlot slot) const
{
    return chrome_.value(slot).data();
}

QList<PresentationChromeWindow*> PresentationController::chromeWindows() const
{
    QList<PresentationChromeWindow*> windows;
    for (const QPointer<PresentationChromeWindow>& window : chrome_) {
        if (window)
            windows.append(window);
    }
    return windows;
}

int PresentationController::onlineDisplayCount() const
{
    int count = int(displays_.onlineDisplayCount());
    if (count <= 0)
        count = int(QGuiApplication::screens().size());
    return count;
}

QScreen* PresentationController::targetScreen() const
{
    if (QScreen* screen = displays_.controlScreen())
        return screen;
    if (QScreen* screen = tools_.selectedDrawingToolScreen())
        return screen;
    return QGuiApplication::primaryScreen();
}

void PresentationController::toast(const QString& text)
{
    if (hooks.showToast)
        hooks.showToast(text);
    else
        TransientToast::show(text, HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
}

void PresentationController::closeWindow(QWidget* window)
{
    if (!window)
        return;
    window->hide();
    window->close();
    window->deleteLater();
    retired_.removeAll(QPointer<QWidget>());
    retired_.append(window);
}

PresentationModeView::Callbacks PresentationController::windowCallbacks(bool chromePanel)
{
    // Every callback holds the controller weakly.
    QPointer<PresentationController> self(this);
    const auto bind = [self](void (PresentationController::*method)()) {
        return [self, method] {
            if (self)
                (self.data()->*method)();
        };
    };
    PresentationModeView::Callbacks callbacks;
    callbacks.onToggleOutput = bind(&PresentationController::togglePresentationOutput);
    callbacks.onOpenDeck = [self] {
        if (self)
            self->decks_.openSlideDeck(false, false);
    };
    callbacks.onToggleRecording = [self] {
        if (self)
            self->recording_.toggleRecording(false);
    };
    callbacks.onTogglePauseRecording = [self] {
        if (self && self->recording_.recorder().isRecording())
            self->recording_.togglePauseRecording();
    };
    callbacks.onToggleToolMinimized = bind(&PresentationController::toggleLectureToolsMinimized);
    callbacks.onClose = bind(&PresentationController::closePresentation);
    if (chromePanel)
        callbacks.onOpenMainUI = [self] {
            if (self)
                self->shell_.showCapturePanel();
        };
    return callbacks;
}

void PresentationController::applyPresentationModeState(bool show, OverlayMode nextMode)
{
    if (!show) {
        // Only leaving presentation mode cleans up: re-applying drawing mode keeps its screen
        // control.
        if (presenting_)
            cleanupPresentationModeSurfaces(nextMode != OverlayMode::draw);
        presenting_ = false;
        updatePresentationMouseModePolling();
        return;
    }
    presenting_ = true;
    QScreen* screen = targetScreen();
    if (!screen)
        return;
    const int displays = onlineDisplayCount();
    const bool compact = displays < 2;
    const quint32 display = DisplayIdentity::displayID(screen);
    if (stage_ && (stage_->displayID() != display || stage_->isCompactSlideShow() != compact)) {
        closeWindow(stage_);
        stage_.clear();
    }
    if (!stage_) {
        stage_ = new PresentationModeWindow(screen, &settings_, compact, windowCallbacks(false), compactClock);
        quorlinLog(QStringLiteral("Quorlin: presentation stage on display %1 (%2)")
                       .arg(display)
                       .arg(compact ? QStringLiteral("compact slide show") : QStringLiteral("full stage")));
    }
    stage_->fitTo(screen);
    const QPointF pointer = ScreenCoordinates::toQt(pointer_.currentPointerLocation());
    stage_->updateMouseModePassThrough(pointer);
    WindowStacker::shared().orderFront(stage_);
    // The stage takes the keyboard, unless a window the teacher works in (an editor, the replay)
    // has it.
    if (hooks.activateWindow)
        hooks.activateWindow(stage_);
    else
        WindowStacker::shared().giveKeyboardToToolSurface(stage_);
    stage_->updateMouseModePassThrough(pointer);

    if (compact)
        tearDownPresentationChromeWindows();
    else
        buildPresentationChromeWindows(screen);
    // The window manager raises the activated stage when it gets to it: put the panels back
    // above it then.
    WindowStacker::shared().restack();
    QPointer<PresentationController> self(this);
    auto restack = [self] {
        if (self && self->stage_)
            WindowStacker::shared().restack();
    };
    if (hooks.defer)
        hooks.defer(restack);
    QTimer::singleShot(WindowStacker::settleDelayMs, this, restack);
    updatePresentationMouseModePolling();
}

void PresentationController::cleanupPresentationModeSurfaces(bool hidePresenterBackdrops)
{
    presenting_ = false;
    if (stage_) {
        closeWindow(stage_);
        stage_.clear();
    }
    tearDownPresentationChromeWindows();
    if (settings_.presentationPointerEffect() != PresentationPointerEffect::none)
        settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
    if (settings_.lecturePresentationActive())
        settings_.setLecturePresentationActive(false);
    if (settings_.mousePassThroughEnabled())
        settings_.setMousePassThroughEnabled(false);
    for (LectureBackdropWindow* backdrop : displays_.backdrops()) {
        backdrop->setPresentationOutput(false);
        if (hidePresenterBackdrops)
            backdrop->hide();
    }
    // The mirror runs only while the output is on in presentation mode.
    displays_.applyLiveMirrorState(OverlayMode::none);
    mouseModeTimer_.stop();
}

void PresentationController::closePresentation()
{
    settings_.setLecturePresentationActive(false);
    settings_.setMode(OverlayMode::none);
    cleanupPresentationModeSurfaces(true);
    modes_.applyDrawingWindowState(OverlayMode::none);
}

void PresentationController::buildPresentationChromeWindows(QScreen* screen)
{
    const quint32 display = DisplayIdentity::displayID(screen);
    for (PresentationChromeSlot slot : PresentationChromeSlots::allCases()) {
        const bool minimized = settings_.lectureToolsMinimized();
        const bool visible = minimized
            ? slot == PresentationChromeSlot::rightCapsule
            : (slot != PresentationChromeSlot::thumbnailStrip || settings_.blackboardOverlayOpen());
        QPointer<PresentationChromeWindow> existing = chrome_.value(slot);
        if (existing && existing->displayID() == display) {
            if (!existing->isVisible() && visible)
                WindowStacker::shared().orderFront(existing);
            continue;
        }
        if (existing) {
            existing->dropSubscriptions();
            closeWindow(existing);
        }
        auto* window = new PresentationChromeWindow(slot, screen, &settings_, windowCallbacks(true));
        // Panels stay above the stage they belong to.
        if (stage_ && stage_->windowHandle() && window->windowHandle())
            window->windowHandle()->setTransientParent(stage_->windowHandle());
        QWidget* content = hooks.makeChromeContent ? hooks.makeChromeContent(slot, *window->view())
                                                   : PresentationChromeBodies::make(slot, settings_, *window->view());
        if (content)
            window->setContentWidget(content);
        if (visible)
            WindowStacker::shared().orderFront(window);
        else
            window->hide();
        chrome_.insert(slot, window);
    }
}

void PresentationController::tearDownPresentationChromeWindows()
{
    for (const QPointer<PresentationChromeWindow>& window : std::as_const(chrome_)) {
        if (!window)
            continue;
        window->dropSubscriptions();
        closeWindow(window);
    }
    chrome_.clear();
}

void PresentationController::togglePresentationOutput()
{
    if (settings_.lecturePresentationActive()) {
        settings_.setLecturePresentationActive(false);
    } else if (settings_.presenterDisplayID() == settings_.controlDisplayID()) {
        toast(L::t(QStringLiteral("발표 화면으로 쓸 별도 디스플레이가 필요합니다."),
            QStringLiteral("A separate presentation display is required.")));
        return;
    } else {
        if (settings_.lectureTheme() != LectureTheme::transparent)
            settings_.setLectureTheme(LectureTheme::transparent);
        settings_.setLecturePresentationActive(true);
    }
    refreshPresentationOutputState();
}

void PresentationController::refreshPresentationOutputState()
{
    const OverlayMode mode = settings_.mode();
    modes_.applyDrawingWindowState(mode);
    displays_.applyLectureBackdropState(mode == OverlayMode::draw || mode == OverlayMode::presentation);
    displays_.applyLiveMirrorState(mode);
}

void PresentationController::toggleLectureToolsMinimized()
{
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::draw && mode != OverlayMode::presentation)
        return;
    const bool minimized = !settings_.lectureToolsMinimized();
    settings_.setLectureToolsMinimized(minimized);
    if (minimized) {
        settings_.setBlackboardOverlayOpen(false);
        orderOutThumbnailOverlay();
    }
    modes_.applyLectureToolChromeState(mode);
    toast(minimized ? L::t(QStringLiteral("도구 전체 최소화"), QStringLiteral("All tools minimized"))
                    : L::t(QStringLiteral("도구 전체 복귀"), QStringLiteral("All tools restored")));
}

void PresentationController::toggleLecturePresentationFromPanel()
{
    shell_.hideCapturePanel();
    if (settings_.mode() == OverlayMode::presentation) {
        closePresentation();
        return;
    }
    if (onlineDisplayCount() < 2) {
        settings_.setMode(OverlayMode::draw);
        QPointer<PresentationController> self(this);
        auto announce = [self] {
            if (!self)
                return;
            const QString text = L::t(
                QStringLiteral("발표 모드는 듀얼 모니터가 필요해요!\n지금은 강의제작 모드로 전환할게요."),
                QStringLiteral("Presentation mode needs a second display!\nSwitching to lesson production for now."));
            if (self->hooks.showAnnouncement)
                self->hooks.showAnnouncement(text, announcementSeconds);
            else
                TransientToast::showQuorlinAnnouncement(text, nullptr, announcementSeconds);
        };
        if (hooks.defer)
            hooks.defer(announce);
        else
            QMetaObject::invokeMethod(this, announce, Qt::QueuedConnection);
        return;
    }
    settings_.setLecturePresentationActive(false);
    settings_.setLectureToolsMinimized(false);
    settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
    displays_.resolveLectureDisplayRoles(true);
    // A start from the panel places every panel at its default place.
    QList<quint32> displays;
    if (hooks.connectedDisplayIDs) {
        displays = hooks.connectedDisplayIDs();
    } else {
        for (QScreen* screen : QGuiApplication::screens())
            displays.append(DisplayIdentity::displayID(screen));
    }
    PresentationChromeAnchorStore::clearAllSavedAnchors(displays);
    tearDownPresentationChromeWindows();
    settings_.setDrawTool(DrawingTool::brush);
    settings_.setMode(OverlayMode::presentation);
    refreshPresentationOutputState();
}

void PresentationController::toggleLectureHeroMode()
{
    if (settings_.mode() == OverlayMode::draw) {
        modes_.applyMode(OverlayMode::draw);
        shell_.ensureStatusItemAttached();
        shell_.scheduleStatusItemReconciliation();
        toast(L::t(QStringLiteral("강의제작 도구가 계속 표시됩니다"), QStringLiteral("Lesson tools stay visible")));
        return;
    }
    tools_.moveDrawingToolsToMouseScreen();
    modes_.toggleMode(OverlayMode::draw);
}

void PresentationController::gotoPrevPage()
{
    settings_.setBlackboardPageIndex(std::max(0, settings_.blackboardPageIndex() - 1));
}

void PresentationController::gotoNextPage()
{
    const int index = settings_.blackboardPageIndex();
    const int next = index + 1;
    if (settings_.lectureTheme() == LectureTheme::slideDeck) {
        if (next >= settings_.slideDeckLoader()->pageCount())
            return;
    } else if (settings_.blackboardPageCount() <= next) {
        settings_.setBlackboardPageCount(index + 2);
    }
    settings_.setBlackboardPageIndex(next);
}

void PresentationController::updatePresentationWindowMouseMode()
{
    if (!stage_)
        return;
    stage_->updateMouseModePassThrough(ScreenCoordinates::toQt(pointer_.currentPointerLocation()));
}

void PresentationController::updatePresentationMouseModePolling()
{
    const bool wanted = stage_ && !stage_->isCompactSlideShow() && settings_.mode() == OverlayMode::presentation
        && settings_.mousePassThroughEnabled();
    if (wanted && !mouseModeTimer_.isActive())
        mouseModeTimer_.start();
    else if (!wanted && mouseModeTimer_.isActive())
        mouseModeTimer_.stop();
    updatePresentationWindowMouseMode();
}

ThumbnailOverlayWindow* PresentationController::thumbnailOverlayWindow() const
{
    return thumbnailOverlay_.data();
}

void PresentationController::openThumbnailOverlay()
{
    QScreen* screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        return;
    if (thumbnailOverlay_)
        closeWindow(thumbnailOverlay_);
    QPointer<PresentationController> self(this);
    auto onPick = [self](int index) {
        if (!self)
            return;
        self->settings_.setBlackboardPageIndex(index);
        self->settings_.setBlackboardOverlayOpen(false);
        self->orderOutThumbnailOverlay();
    };
    auto onClose = [self] {
        if (!self)
            return;
        self->settings_.setBlackboardOverlayOpen(false);
        self->orderOutThumbnailOverlay();
    };
    thumbnailOverlay_ = new ThumbnailOverlayWindow(settings_, screen, onPick, onClose);
    settings_.setBlackboardOverlayOpen(true);
    WindowStacker::shared().orderFront(thumbnailOverlay_);
    if (hooks.activateWindow)
        hooks.activateWindow(thumbnailOverlay_);
    else
        WindowStacker::shared().activate(thumbnailOverlay_);
}

void PresentationController::toggleThumbnailOverlayFromToolbar()
{
    if (settings_.mode() != OverlayMode::draw)
        return;
    if (settings_.blackboardOverlayOpen()) {
        settings_.setBlackboardOverlayOpen(false);
        orderOutThumbnailOverlay();
        return;
    }
    openThumbnailOverlay();
}

void PresentationController::orderOutThumbnailOverlay()
{
    if (thumbnailOverlay_)
        thumbnailOverlay_->hide();
}
