#include "Lecture/LectureDisplayController.h"

#include "Controller/DrawingToolDisplay.h"
#include "Controller/HotkeyCommands.h"
#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/ScreenAccessCheck.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/DrawingWindow.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropView.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Displays/LiveMirrorController.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>

LectureDisplayController::LectureDisplayController(AppSettings& settings, PerDisplayWindowSet& windows,
    ModeController& modes, PointerBroadcaster& pointer, ScreenAccessCheck& screenAccess, RecordingCommands& recording,
    DrawingToolDisplay& tools, DrawingChromeHost& drawingChrome, std::shared_ptr<LiveMirrorBackend> mirrorBackend,
    QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windows_(windows)
    , modes_(modes)
    , pointer_(pointer)
    , screenAccess_(screenAccess)
    , recording_(recording)
    , tools_(tools)
    , drawingChrome_(drawingChrome)
    , mirrorBackend_(std::move(mirrorBackend))
{
    settings_.lectureBackdropStateDidChange(this, [this] { scheduleDrawingPictureRefresh(); });
    connect(settings_.slideDeckLoader(), &SlideDeckLoader::pageImageReady, this,
        [this](int) { scheduleDrawingPictureRefresh(); });
    TeacherDisplay::setRoles(this);
}

LectureDisplayController::~LectureDisplayController()
{
    if (TeacherDisplay::roles() == this)
        TeacherDisplay::setRoles(nullptr);
    if (mirror_)
        mirror_->stop();
}

QList<DisplayRoleCandidate> LectureDisplayController::displays() const
{
    if (hooks.displays)
        return hooks.displays();
    // The platform's order with the main display first; only displays Qt shows a screen for.
    QSet<quint32> shown;
    for (QScreen* screen : QGuiApplication::screens())
        shown.insert(DisplayIdentity::displayID(screen));
    QList<DisplayRoleCandidate> list;
    for (const DisplayInfo& display : DisplayService::shared().displays()) {
        if (!shown.contains(display.id))
            continue;
        if (display.primary)
            list.prepend({ display.id, display.builtIn });
        else
            list.append({ display.id, display.builtIn });
    }
    return list;
}

QList<quint32> LectureDisplayController::onlineDisplayIDs() const
{
    QList<quint32> ids;
    if (hooks.onlineDisplayIDs) {
        ids = hooks.onlineDisplayIDs();
    } else {
        for (const DisplayInfo& display : DisplayService::shared().displays())
            ids.append(display.id);
    }
    if (ids.size() > maximumOnlineDisplays)
        ids.resize(maximumOnlineDisplays);
    return ids;
}

qsizetype LectureDisplayController::onlineDisplayCount() const
{
    const qsizetype count = onlineDisplayIDs().size();
    return count > 0 ? count : QGuiApplication::screens().size();
}

QScreen* LectureDisplayController::screenFor(quint32 id) const
{
    if (hooks.screenFor)
        return hooks.screenFor(id);
    if (id == 0)
        return nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (DisplayIdentity::displayID(screen) == id)
            return screen;
    }
    return nullptr;
}

DisplayRolePair LectureDisplayController::presentationModeDisplayPair() const
{
    const QList<DisplayRoleCandidate> list = displays();
    if (list.isEmpty())
        return {};
    const quint32 main = hooks.mainDisplayID ? hooks.mainDisplayID() : [] {
        const auto display = DisplayService::shared().mainDisplay();
        return display ? display->id : 0u;
    }();
    if (list.size() == 1) {
        // A display that mirrors the main one has no screen of its own but is online.
        for (quint32 id : onlineDisplayIDs()) {
            if (id != 0 && id != main)
                return { id, main != 0 ? main : list.first().id };
        }
        return { list.first().id, list.first().id };
    }
    quint32 control = 0;
    for (const DisplayRoleCandidate& display : list) {
        if (display.builtIn) {
            control = display.id;
            break;
        }
    }
    if (control == 0) {
        for (const DisplayRoleCandidate& display : list) {
            if (display.id == main)
                control = main;
        }
    }
    if (control == 0)
        control = list.first().id;
    quint32 presenter = 0;
    for (const DisplayRoleCandidate& display : list) {
        if (!display.builtIn && display.id != control) {
            presenter = display.id;
            break;
        }
    }
    for (const DisplayRoleCandidate& display : list) {
        if (presenter == 0 && display.id != control)
            presenter = display.id;
    }
    return { presenter != 0 ? presenter : control, control };
}

void LectureDisplayController::resolveLectureDisplayRoles(bool preferPresentationDefaults)
{
    const QList<DisplayRoleCandidate> list = displays();
    if (list.isEmpty())
        return;
    const DisplayRolePair pair = preferPresentationDefaults
        ? presentationModeDisplayPair()
        : DisplayRoleResolver::resolve(list, settings_.presenterDisplayID(), settings_.controlDisplayID());
    QSet<quint32> connected;
    for (const DisplayRoleCandidate& display : list)
        connected.insert(display.id);

    ++syncDepth_;
    if (settings_.presenterDisplayID() != pair.presenter)
        settings_.setPresenterDisplayID(pair.presenter);
    if (settings_.controlDisplayID() != pair.control)
        settings_.setControlDisplayID(pair.control);

    const quint32 tool = settings_.drawingToolDisplayID();
    const bool keepTool = !preferPresentationDefaults && tool != 0 && connected.contains(tool);
    if (!keepTool && tool != pair.control)
        settings_.setDrawingToolDisplayID(pair.control);

    // A recording display that merely followed the previous presenter follows the new one; one
    // the user chose elsewhere stays.
    const quint32 recording = settings_.recordingDisplayID();
    const bool keepRecording = !preferPresentationDefaults && recording != 0 && connected.contains(recording)
        && recording != lastResolvedPresenterDisplayID_;
    if (!keepRecording && recording != pair.presenter)
        settings_.setRecordingDisplayID(pair.presenter);

    lastResolvedPresenterDisplayID_ = pair.presenter;
    --syncDepth_;
}

void LectureDisplayController::setLectureDisplayRoles(quint32 presenterID, quint32 controlID)
{
    ++syncDepth_;
    if (settings_.presenterDisplayID() != presenterID)
        settings_.setPresenterDisplayID(presenterID);
    if (settings_.controlDisplayID() != controlID)
        settings_.setControlDisplayID(controlID);
    --syncDepth_;
}

void LectureDisplayController::handleLectureDisplayRoleChange()
{
    if (isRebuildingWindows_)
        return;
    if (settings_.lecturePresentationActive())
        settings_.setLecturePresentationActive(false);
    resolveLectureDisplayRoles(settings_.mode() == OverlayMode::presentation);
    if (settings_.blackboardOverlayOpen()) {
        settings_.setBlackboardOverlayOpen(false);
        if (hooks.orderOutThumbnailOverlay)
            hooks.orderOutThumbnailOverlay();
    }
    modes_.applyMode(settings_.mode());
    if (settings_.isRecording())
        recording_.showRecordingHUD();
}

void LectureDisplayController::swapLectureDisplayRoles()
{
    qsizetype online = onlineDisplayIDs().size();
    if (online == 0)
        online = QGuiApplication::screens().size();
    if (online < 2)
        return;
    const quint32 presenter = settings_.presenterDisplayID();
    const quint32 control = settings_.controlDisplayID();
    if (presenter == control)
        return;
    setLectureDisplayRoles(control, presenter);
    handleLectureDisplayRoleChange();
}

QScreen* LectureDisplayController::presenterScreen() const
{
    if (QScreen* screen = screenFor(settings_.presenterDisplayID()))
        return screen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

QScreen* LectureDisplayController::controlScreen() const
{
    if (QScreen* screen = screenFor(settings_.controlDisplayID()))
        return screen;
    if (QScreen* screen = presenterScreen())
        return screen;
    return QGuiApplication::primaryScreen();
}

quint32 LectureDisplayController::audienceDisplayID() const
{
    if (settings_.mode() != OverlayMode::presentation || onlineDisplayCount() < 2)
        return 0;
    const QScreen* presenter = screenFor(settings_.presenterDisplayID());
    const QScreen* control = controlScreen();
    if (!presenter || presenter == control)
        return 0;
    return DisplayIdentity::displayID(presenter);
}

quint32 LectureDisplayController::controlDisplayID() const
{
    return DisplayIdentity::displayID(controlScreen());
}

QList<LectureBackdropWindow*> LectureDisplayController::backdrops() const
{
    QList<LectureBackdropWindow*> list;
    for (QWidget* window : windows_.lectureBackdrops()) {
        if (auto* backdrop = qobject_cast<LectureBackdropWindow*>(window))
            list.append(backdrop);
    }
    return list;
}

void LectureDisplayController::ensureLectureBackdropsCoverCurrentScreens()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    windows_.coverBackdrops(screens);
}

void LectureDisplayController::applyLectureBackdropState(bool show, std::optional<LectureTheme> themeOverride)
{
    ensureLectureBackdropsCoverCurrentScreens();
    const LectureTheme theme = themeOverride.value_or(settings_.lectureTheme());
    const bool showsTheme = show && theme != LectureTheme::transparent;
    const quint32 presenter = settings_.presenterDisplayID();
    const bool outputMode = settings_.mode() == OverlayMode::presentation && presenter != settings_.controlDisplayID();
    for (LectureBackdropWindow* backdrop : backdrops()) {
        const bool output = outputMode && backdrop->displayID() == presenter;
        backdrop->setPresentationOutput(output);
        backdrop->applyTheme(theme);
        if (output) {
            WindowStacker::shared().orderFront(backdrop);
            backdrop->repaint();
        } else if (showsTheme) {
            if (!backdrop->isVisible())
                WindowStacker::shared().orderFront(backdrop);
            backdrop->repaint();
        } else if (backdrop->isVisible()) {
            backdrop->hide();
        }
    }
    scheduleDrawingPictureRefresh();
}

bool LectureDisplayController::showsStandbyOn(const QScreen* screen) const
{
    if (!screen)
        return false;
    const quint32 id = DisplayIdentity::displayID(screen);
    for (LectureBackdropWindow* backdrop : backdrops()) {
        if (backdrop->displayID() == id && backdrop->isVisible() && backdrop->backdropView()->showsStandby())
            return true;
    }
    return false;
}

QPixmap LectureDisplayController::backdropPicture(QScreen* screen) const
{
    const quint32 id = DisplayIdentity::displayID(screen);
    for (LectureBackdropWindow* backdrop : backdrops()) {
        if (backdrop->displayID() != id || !backdrop->isVisible() || !backdrop->backdropView()->paintsAnything())
            continue;
        const QSize size = screen->geometry().size();
        const qreal ratio = screen->devicePixelRatio();
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        backdrop->backdropView()->paintBackdrop(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return picture;
    }
    return {};
}

void LectureDisplayController::scheduleDrawingPictureRefresh()
{
    if (drawingRefreshQueued_)
        return;
    drawingRefreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            drawingRefreshQueued_ = false;
            for (DrawingWindow* window : windows_.drawingWindows())
                window->refreshLectureBackdropPicture();
        },
        Qt::QueuedConnection);
}

void LectureDisplayController::setBackdropsPresentationOutput(bool output)
{
    const quint32 presenter = settings_.presenterDisplayID();
    for (LectureBackdropWindow* backdrop : backdrops())
        backdrop->setPresentationOutput(output && backdrop->displayID() == presenter);
}

void LectureDisplayController::refreshBackdropsForPageChange()
{
    for (LectureBackdropWindow* backdrop : backdrops())
        backdrop->refreshForPageChange();
    scheduleDrawingPictureRefresh();
}

void LectureDisplayController::applyLiveMirrorState(OverlayMode mode)
{
    const quint32 presenter = settings_.presenterDisplayID();
    const quint32 control = settings_.controlDisplayID();
    const bool wanted = mode == OverlayMode::presentation && settings_.lecturePresentationActive()
        && settings_.lectureTheme() == LectureTheme::transparent && presenter != 0 && control != 0
        && presenter != control;
    if (wanted && mirror_ && mirror_->presenterDisplayID() == presenter && mirror_->sourceDisplayID() == control)
        return;
    if (mirror_) {
        mirror_->stop();
        mirror_->invalidate();
        mirror_.reset();
    }
    if (!wanted)
        return;
    mirror_ = std::make_unique<LiveMirrorController>(presenter, control, mirrorBackend_);
    mirror_->start();
}

bool LectureDisplayController::hasZoomAccess()
{
    return screenAccess_.ensureScreenRecordingPermission(
        L::t(QStringLiteral("화면 기록 권한이 필요합니다"), QStringLiteral("Screen Recording permission required"),
            QString()),
        L::t(QStringLiteral("돋보기를 사용하려면 Quorlin이 화면을 읽을 수 있어야 합니다. X11 세션에서 Quorlin을 "
                            "실행해주세요."),
            QStringLiteral("To use Zoom, Quorlin must be able to read the screen. Run Quorlin in an X11 session."),
            QString()));
}

bool LectureDisplayController::togglePresentationPointerEffect(PresentationPointerEffect effect)
{
    if (settings_.mode() != OverlayMode::presentation)
        return false;
    const PresentationPointerEffect current = settings_.presentationPointerEffect();
    if (effect == PresentationPointerEffect::zoom && current != PresentationPointerEffect::zoom && !hasZoomAccess())
        return true;
    settings_.setPresentationPointerEffect(current == effect ? PresentationPointerEffect::none : effect);
    return true;
}

void LectureDisplayController::applyPresentationPointerEffectState()
{
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::presentation) {
        if (settings_.presentationPointerEffect() != PresentationPointerEffect::none)
            settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
        for (OverlayWindow* window : windows_.overlayWindows())
            window->setSpotlightActive(false);
        return;
    }
    PresentationPointerEffect effect = settings_.presentationPointerEffect();
    if (effect == PresentationPointerEffect::zoom && !hasZoomAccess()) {
        settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
        return;
    }
    switch (effect) {
    case PresentationPointerEffect::none:
        for (ZoomWindow* window : windows_.zoomWindows())
            window->setActive(false);
        for (OverlayWindow* window : windows_.overlayWindows())
            window->setSpotlightActive(false);
        break;
    case PresentationPointerEffect::spotlight:
        for (ZoomWindow* window : windows_.zoomWindows())
            window->setActive(false);
        for (OverlayWindow* window : windows_.overlayWindows())
            WindowStacker::shared().orderFront(window);
        pointer_.broadcastOverlayCursor(pointer_.currentPointerLocation());
        break;
    case PresentationPointerEffect::zoom:
        for (OverlayWindow* window : windows_.overlayWindows())
            window->setSpotlightActive(false);
        pointer_.broadcastZoomCursor(pointer_.currentPointerLocation());
        break;
    }
    modes_.updatePollingTimers(mode);
}

void LectureDisplayController::toast(const QString& text)
{
    if (hooks.showToast)
        hooks.showToast(text);
    else
        TransientToast::show(text, HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
}

void LectureDisplayController::saveCurrentToolPositions()
{
    drawingChrome_.saveDrawingToolOrigins();
    toast(L::t(QStringLiteral("툴 시작 위치를 현재 위치로 저장했습니다."),
        QStringLiteral("Tool start positions saved."), QString()));
}

void LectureDisplayController::resetToolPositions()
{
    UserDefaults::standard().remove(QStringLiteral("drawingToolbar.savedOrigin"));
    UserDefaults::standard().remove(QStringLiteral("drawingUtilityBar.savedOriginV3"));
    QScreen* screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        screen = controlScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        drawingChrome_.placeDrawingTools(screen);
    toast(L::t(QStringLiteral("툴 시작 위치를 기본값으로 리셋했습니다."),
        QStringLiteral("Tool start positions reset to default."), QString()));
}
