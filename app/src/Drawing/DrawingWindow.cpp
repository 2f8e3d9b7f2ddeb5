#include "Drawing/DrawingWindow.h"

#include "Drawing/AppSettingsDrawingCanvasSettings.h"
#include "Drawing/DrawingCanvasSettings.h"
#include "Drawing/DrawingView.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/ToolWindowMark.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinLectureKit/Slides/NormalizedSlideSpaceSettingsProviding.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>
#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QApplication>
#include <QExposeEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> loggedMissingCompositor { false };

// Drawing windows made and not yet destroyed (GUI thread only).
QList<DrawingWindow*>& liveDrawingWindows()
{
    static QList<DrawingWindow*> windows;
    return windows;
}

int screenPictureHolds = 0;

const QRegion shapeShowingNothing(-2, -2, 1, 1);

} // namespace

DrawingWindow::DrawingWindow(QScreen* screen, DrawingCanvasSettings* settings, ScreenPicture screenPicture)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , targetScreen_(screen)
    , settings_(settings)
    , drawingView_(new DrawingView(screen, settings, this))
    , screenPicture_(std::move(screenPicture))
{
    setObjectName(QStringLiteral("drawingWindow"));
    liveDrawingWindows().append(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(drawingView_);

    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // Creates the native window now, so flags can change without re-creating it later.
    winId();
    if (windowHandle() && screen)
        windowHandle()->setScreen(screen);
    takeOneEventPerPointerMove();
    // A lesson tool: a recording that shows them shows its ink.
    ToolWindowMark::mark(this, ToolWindowMark::Kind::drawingCanvas);

    WindowStacker::shared().setLevel(this, WindowLevel::floating);
    WindowStacker::shared().setOnAllWorkspaces(this, true);

    backdropTimer_.setSingleShot(true);
    backdropTimer_.setInterval(backdropCaptureDelayMs);
    connect(&backdropTimer_, &QTimer::timeout, this, &DrawingWindow::captureBackdrop);
    backdropRetakeTimer_.setSingleShot(true);
    backdropRetakeTimer_.setInterval(backdropCaptureDelayMs);
    connect(&backdropRetakeTimer_, &QTimer::timeout, this, &DrawingWindow::takeBackdropPartsAgain);
    // Mask changes follow the ink, at most once per pass of the event loop.
    maskTimer_.setSingleShot(true);
    maskTimer_.setInterval(0);
    connect(&maskTimer_, &QTimer::timeout, this, &DrawingWindow::applyContentMask);
    const auto followInk = [this] {
        if (!compositing_ && !takesPointer())
            maskTimer_.start();
    };
    connect(settings->blackboardPagesStore(), &BlackboardPagesStore::willChange, this, followInk);
    connect(settings, &DrawingCanvasSettings::changed, this, followInk);
    if (NormalizedSlideSpaceSettingsProviding* space = settings->slideSpaceSettings()) {
        if (SlideDeckLoader* loader = space->slideDeckLoader())
            connect(loader, &SlideDeckLoader::isLoadingChanged, this, followInk);
    }

    const auto reapply = [this] {
        applyMouseRule();
        refreshCompositing();
        refreshHaloCarriage();
    };
    connect(settings, &DrawingCanvasSettings::drawToolChanged, this, reapply);
    connect(settings, &DrawingCanvasSettings::lectureThemeChanged, this, reapply);
    connect(settings, &DrawingCanvasSettings::mousePassThroughEnabledChanged, this, reapply);
    // A hidden window looks again when it shows.
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] {
        if (isVisible())
            refreshCompositing();
    });
    if (screen) {
        connect(screen, &QScreen::geometryChanged, this, [this](const QRect& frame) { setGeometry(frame); });
    }
    // The pointer coming onto the canvas or leaving it (for a toolbar of ours above it, or another
    // display) hands the halo over.
    drawingView_->installEventFilter(this);

    // Qt neither paints nor flushes a window whose updates are off, exposed or not: its backing
    // store would show an old picture over the canvas's own.
    drawingView_->onPresentingChanged = [this](bool ownPictures) { setUpdatesEnabled(!ownPictures); };
    attachSurface();
}

void DrawingWindow::attachSurface()
{
    QWindow* window = windowHandle();
    drawingView_->presentThrough(window ? WindowSurface::create(window) : nullptr);
    if (window)
        window->installEventFilter(this);
}

bool DrawingWindow::event(QEvent* event)
{
    // A native window made anew: the surface goes with it, and it comes with Qt's selection of
    // pointer events again.
    if (event->type() == QEvent::WinIdChange && windowHandle()) {
        attachSurface();
        takeOneEventPerPointerMove();
    }
    return QWidget::event(event);
}

DrawingWindow::DrawingWindow(QScreen* screen, AppSettings* settings, ScreenPicture screenPicture)
    : DrawingWindow(screen, new AppSettingsDrawingCanvasSettings(settings), std::move(screenPicture))
{
    // The adapter lives as long as the window (it is destroyed after the canvas, a later child).
    settings_->setParent(this);
}

DrawingWindow::~DrawingWindow()
{
    liveDrawingWindows().removeOne(this);
    // The canvas goes after this window has stopped being one (a child of its base): the settings
    // it changes as it goes (an open text field ends) must not call into this window any more.
    drawingView_->onPresentingChanged = nullptr;
    if (settings_)
        settings_->disconnect(this);
    if (haloPartner_)
        haloPartner_->setHaloCarriedBy(this, false);
}

void DrawingWindow::setHaloPartner(OverlayWindow* overlay)
{
    if (overlay == haloPartner_)
        return;
    if (haloPartner_ && carriesHalo_)
        haloPartner_->setHaloCarriedBy(this, false);
    carriesHalo_ = false;
    drawingView_->showHalo(nullptr, true, std::nullopt);
    haloPartner_ = overlay;
    refreshHaloCarriage();
}

void DrawingWindow::refreshHaloCarriage()
{
    OverlayWindow* partner = haloPartner_;
    const OverlayView* overlay = partner ? partner->overlayView() : nullptr;
    // Only while the canvas takes the pointer and shows over the whole display (without a
    // compositor: over its picture of the display), with the pointer over it, and with the
    // overlay that would show the halo there.
    const std::optional<QPointF> cursor
        = overlay && overlay->cursorOnScreen() ? std::optional(overlay->cursorPosition()) : std::nullopt;
    // Qt's idea of the pointer being over the canvas can be old (the canvas let the pointer through
    // and took it back without a crossing reaching us): a window of ours above it at the pointer
    // keeps the halo where it shows above that window. That look goes through the stacking order
    // of every window of ours, at every move of the pointer: it is taken last, only for a canvas
    // that would carry the halo otherwise (not for a hidden one, or one on another display).
    const bool carries = overlay && takesPointer() && isVisible() && drawingView_->underMouse()
        && partner->isOrderedIn() && !overlay->spotlightActive()
        && !(cursor
            && coveredAt(
                partner->geometry().topLeft() + QPointF(cursor->x(), overlay->height() - cursor->y()).toPoint()));
    // The canvas draws the halo before the overlay stops showing it, and stops after.
    if (carries)
        drawingView_->showHalo(overlay->settings(), overlay->compositing(), cursor);
    if (partner && carries != carriesHalo_)
        partner->setHaloCarriedBy(this, carries);
    carriesHalo_ = carries;
    if (!carries)
        drawingView_->showHalo(nullptr, true, std::nullopt);
}

bool DrawingWindow::coveredAt(const QPoint& globalPoint) const
{
    const QList<QWidget*> order = WindowStacker::shared().stackOrder();
    const qsizetype self = order.indexOf(const_cast<DrawingWindow*>(this));
    if (self < 0)
        return false;
    for (qsizetype i = self + 1; i < order.size(); ++i) {
        const QWidget* window = order[i];
        if (window->isVisible() && !window->windowFlags().testFlag(Qt::WindowTransparentForInput)
            && !window->testAttribute(Qt::WA_TransparentForMouseEvents)
            && window->frameGeometry().contains(globalPoint))
            return true;
    }
    return false;
}

bool DrawingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The server shows pixels of the window anew (mapped, uncovered or shown by a new shape without
    // a compositor): they are put in again, after Qt has handled the exposure.
    if (watched == windowHandle() && event->type() == QEvent::Expose && drawingView_->presentsOwnPictures()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        // Qt paints nothing of the window meanwhile (its updates are off): the part comes from the
        // exposure itself.
        const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
        QT_WARNING_POP
        if (windowHandle()->isExposed() && !exposed.isEmpty()) {
            QMetaObject::invokeMethod(
                drawingView_, [view = drawingView_, exposed] { view->repaintPart(exposed); }, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }
    // A window of ours in the picture of the display went or moved away: once Qt has done with it.
    // The server may show the part it leaves without telling this window (a window that saves
    // what lies under it puts the canvas's old pixels back itself).
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::Show)
        && std::any_of(windowsInBackdrop_.cbegin(), windowsInBackdrop_.cend(),
            [watched](const QPointer<QWidget>& window) { return window == watched; })) {
        // A window beneath is noted now: a closed one is gone by the time the part is taken.
        if (auto* window = static_cast<QWidget*>(watched); placesBeneath_.contains(window))
            noteChangeBeneath(window, event->type() != QEvent::Hide);
        QMetaObject::invokeMethod(this, &DrawingWindow::retakeBackdropWhereOwnWindowsLeft, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (watched == drawingView_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // After the event has set whether the pointer is over the canvas.
        const bool result = QWidget::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, &DrawingWindow::refreshHaloCarriage, Qt::QueuedConnection);
        return result;
    }
    return QWidget::eventFilter(watched, event);
}

std::shared_ptr<void> DrawingWindow::holdForScreenPicture()
{
    ++screenPictureHolds;
    applyEveryContentMask();
    return std::shared_ptr<void>(&screenPictureHolds, [](void*) {
        --screenPictureHolds;
        applyEveryContentMask();
    });
}

void DrawingWindow::applyEveryContentMask()
{
    for (DrawingWindow* window : liveDrawingWindows()) {
        if (window->isVisible())
            window->applyContentMask();
    }
}

bool DrawingWindow::showsNothing() const
{
    return !compositing_ && !mask().isEmpty() && mask() == shapeShowingNothing;
}

bool DrawingWindow::canBecomeKey() const
{
    return isActive_ && receivesInput_ && settings_ && !settings_->mousePassThroughEnabled();
}

void DrawingWindow::applyMouseRule()
{
    // Under the stage the window stays open to input: the stage lies over it and takes the
    // pointer, and a window made transparent for input gets no keys either, though it keeps the
    // focus (the presenter's Ctrl+E and the other tool keys would go nowhere).
    const bool ignores = !(isActive_ && receivesInput_) || !settings_ || settings_->mousePassThroughEnabled();
    ignoresMouseEvents_ = ignores;
    if (QWindow* window = windowHandle()) {
        // Changing the flags of the native window keeps it mapped; the platform updates its input
        // region (empty while click-through) and its focus acceptance.
        Qt::WindowFlags flags = window->flags();
        flags.setFlag(Qt::WindowTransparentForInput, ignores);
        flags.setFlag(Qt::WindowDoesNotAcceptFocus, !canBecomeKey());
        if (flags != window->flags()) {
            overrideWindowFlags(flags);
            window->setFlags(flags);
        }
    }
}

bool DrawingWindow::takesPointer() const
{
    return isActive_ && receivesInput_ && !isUnderStage_ && settings_ && !settings_->mousePassThroughEnabled();
}

void DrawingWindow::holdPointer(bool hold)
{
    holdPointerOf(this, &holdsPointer_, hold);
}

void DrawingWindow::holdPointerOf(QWidget* owner, bool* holds, bool hold)
{
    if (*holds == hold)
        return;
    *holds = hold;
    // The window's shape shows nothing for a moment; without the grab a press then would go to
    // the program below. The grab ends with the picture, or when none is wanted any more.
    QWindow* window = owner->windowHandle();
    if (!window)
        return;
    if (!hold) {
        window->setMouseGrabEnabled(false);
        return;
    }
    // Just shown, the native window may not be on the screen yet: once more after this pass.
    if (!window->setMouseGrabEnabled(true)) {
        QTimer::singleShot(0, owner, [owner, holds] {
            if (*holds && owner->windowHandle())
                owner->windowHandle()->setMouseGrabEnabled(true);
        });
    }
}

void DrawingWindow::takeOneEventPerPointerMove()
{
    // A stroke is a stream of moves: each should reach us once.
    if (QWindow* window = windowHandle())
        WindowStackingService::shared().takeOneEventPerPointerMove(window);
}

void DrawingWindow::setVisible(bool visible)
{
    if (visible && !isActive_)
        return;
    QWidget::setVisible(visible);
}

void DrawingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshCompositing();
    refreshHaloCarriage();
}

void DrawingWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    cancelBackdropRetake();
    refreshHaloCarriage();
    // The surface's pictures cover the display: they go back while the window is hidden, and a new
    // surface makes new ones once it draws again.
    attachSurface();
}

void DrawingWindow::refreshCompositing()
{
    compositing_ = CompositingStatus::shared().isCompositingManagerRunning();
    if (!compositing_ && !loggedMissingCompositor.exchange(true))
        quorlinLog(QStringLiteral("Quorlin: no compositing manager; drawing windows show only their ink, and draw "
                                  "over a picture of the display while they take input"));
    if (compositing_) {
        forgetOwnWindowsInBackdrop();
        backdropTimer_.stop();
        screenPictureHold_.reset();
        holdPointer(false);
        showsLecturePicture_ = false;
        drawingView_->setBackdrop({});
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    if (!takesPointer()) {
        forgetOwnWindowsInBackdrop();
        backdropTimer_.stop();
        screenPictureHold_.reset();
        holdPointer(false);
        if (isActive_) {
            showLecturePictureUnderInk();
        } else {
            showsLecturePicture_ = false;
            drawingView_->setBackdrop({});
        }
        applyContentMask();
        return;
    }
    if (drawingView_->hasBackdrop() || backdropTimer_.isActive())
        return;
    if (showBackdropAtOnce())
        return;
    // Show nothing while the windows below repaint, then take their picture; the pointer's ring
    // leaves the screen meanwhile too.
    setMask(shapeShowingNothing);
    holdPointer(isVisible());
    screenPictureHold_ = OverlayWindow::holdForScreenPicture();
    backdropTimer_.start();
}

void DrawingWindow::captureBackdrop()
{
    backdropTimer_.stop();
    forgetOwnWindowsInBackdrop();
    // The ring stays off the screen until the picture is taken (or none is wanted any more).
    const std::shared_ptr<void> hold = std::move(screenPictureHold_);
    holdPointer(false);
    if (compositing_ || !takesPointer())
        return;
    QScreen* screen = displayScreen();
    if (screen) {
        const QPixmap lecture = lectureBackdropPicture ? lectureBackdropPicture(screen) : QPixmap();
        showBackdrop(lecture.isNull() ? screen->grabWindow(0) : lecture, !lecture.isNull());
    }
    clearMask();
}

bool DrawingWindow::showBackdropAtOnce()
{
    QScreen* screen = displayScreen();
    if (!screen)
        return false;
    const QPixmap lecture = lectureBackdropPicture ? lectureBackdropPicture(screen) : QPixmap();
    // Left out of the picture, the canvas need not step aside for it, and the picture holds
    // nothing of it however late the windows below repaint.
    const QPixmap below = lecture.isNull() && screenPicture_ ? screenPicture_(screen) : QPixmap();
    if (lecture.isNull() && below.isNull())
        return false;
    forgetOwnWindowsInBackdrop();
    showBackdrop(lecture.isNull() ? below : lecture, !lecture.isNull());
    clearMask();
    return true;
}

void DrawingWindow::showBackdrop(const QPixmap& picture, bool lecture)
{
    showsLecturePicture_ = lecture;
    drawingView_->setBackdrop(picture);
    if (lecture)
        return;
    // The bars and panels of ours over the canvas are in the picture. A picture taken as the
    // canvas shows comes before the canvas has its place among our windows: they are looked up
    // once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!drawingView_->hasBackdrop() || showsLecturePicture_)
                return;
            const QList<QWidget*> above = ownWindowsAbove();
            followOwnWindowsInBackdrop(above);
            ownWindowsInBackdrop_ += regionOf(above);
            const QList<QWidget*> beneath = ownWindowsBeneath(above);
            followOwnWindowsInBackdrop(beneath);
            for (QWidget* window : beneath)
                placesBeneath_.insert(window, window->frameGeometry().translated(-geometry().topLeft()) & rect());
        },
        Qt::QueuedConnection);
}

namespace {

// The live tools' surfaces: left out of the pictures of the display the canvas shows.
bool isLiveToolSurface(const QWidget* window)
{
    return qobject_cast<const DrawingWindow*>(window) || qobject_cast<const OverlayWindow*>(window)
        || qobject_cast<const HaloWindow*>(window) || qobject_cast<const ZoomWindow*>(window);
}

} // namespace

QList<QWidget*> DrawingWindow::ownWindowsBeneath(const QList<QWidget*>& above) const
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !isLiveToolSurface(window) && !above.contains(window)
            && window->frameGeometry().intersects(geometry()))
            windows.append(window);
    }
    return windows;
}

void DrawingWindow::followOwnWindowsInBackdrop(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        if (windowsInBackdrop_.contains(window))
            continue;
        windowsInBackdrop_.append(window);
        window->installEventFilter(this);
    }
}

void DrawingWindow::noteChangeBeneath(QWidget* window, bool shown)
{
    const QRect now = shown ? window->frameGeometry().translated(-geometry().topLeft()) & rect() : QRect();
    QRect& place = placesBeneath_[window];
    changedBeneath_ += QRegion(place) + now;
    place = now;
}

QList<QWidget*> DrawingWindow::ownWindowsAbove() const
{
    const QList<QWidget*> order = WindowStacker::shared().stackOrder();
    const qsizetype self = order.indexOf(const_cast<DrawingWindow*>(this));
    QList<QWidget*> above = self < 0 ? QList<QWidget*>() : order.mid(self + 1);
    // The menus and tool tips, which the stacker does not order, lie above every window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            above.append(window);
    }
    QList<QWidget*> windows;
    for (QWidget* window : std::as_const(above)) {
        if (window != this && window->isVisible() && !isLiveToolSurface(window)
            && window->frameGeometry().intersects(geometry()))
            windows.append(window);
    }
    return windows;
}

QRegion DrawingWindow::regionOf(const QList<QWidget*>& windows) const
{
    QRegion region;
    for (const QWidget* window : windows)
        region += window->frameGeometry().translated(-geometry().topLeft());
    return region & rect();
}

QScreen* DrawingWindow::displayScreen() const
{
    return targetScreen_ ? targetScreen_.data() : screen();
}

void DrawingWindow::replaceBackdropPart(const QRegion& part, const QPixmap& picture, const QRect& at)
{
    QPixmap backdrop = drawingView_->backdrop().copy();
    {
        QPainter painter(&backdrop);
        painter.setClipRegion(part);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QRectF(at), picture, QRectF(picture.rect()));
    }
    drawingView_->setBackdrop(backdrop);
}

void DrawingWindow::retakeBackdropWhereOwnWindowsLeft()
{
    const QRegion changedBeneath = std::exchange(changedBeneath_, QRegion());
    if (compositing_ || !takesPointer() || showsLecturePicture_ || backdropTimer_.isActive()
        || !drawingView_->hasBackdrop())
        return;
    const QRegion leftAbove = ownWindowsInBackdrop_ - regionOf(ownWindowsAbove());
    ownWindowsInBackdrop_ -= leftAbove;
    const QRegion left = leftAbove + changedBeneath;
    if (left.isEmpty())
        return;
    // A picture without the live tools has the part as it is now, with no wait.
    QScreen* screen = displayScreen();
    if (const QPixmap now = screen && screenPicture_ && backdropRetake_.isEmpty() ? screenPicture_(screen) : QPixmap();
        !now.isNull()) {
        replaceBackdropPart(left, now, QRect(QPoint(0, 0), now.deviceIndependentSize().toSize()));
        return;
    }
    // What lies below shows there for a moment (without the pointer's ring), while the pointer
    // stays with the canvas; the part is taken once the windows below have painted it.
    backdropRetake_ += left;
    setMask(QRegion(rect()) - backdropRetake_);
    holdPointer(true);
    if (!retakeHold_)
        retakeHold_ = OverlayWindow::holdForScreenPicture();
    backdropRetakeTimer_.start();
}

void DrawingWindow::takeBackdropPartsAgain()
{
    const std::shared_ptr<void> hold = std::move(retakeHold_);
    const QRegion wanted = std::exchange(backdropRetake_, QRegion());
    holdPointer(false);
    QScreen* screen = displayScreen();
    const QPixmap before = drawingView_->backdrop();
    if (wanted.isEmpty() || compositing_ || !takesPointer() || showsLecturePicture_ || before.isNull() || !screen)
        return;
    // A window of ours that came over a part meanwhile stays in the picture there until it goes.
    const QList<QWidget*> over = ownWindowsAbove();
    followOwnWindowsInBackdrop(over);
    const QRegion covered = regionOf(over);
    ownWindowsInBackdrop_ += wanted & covered;
    const QRegion taken = wanted - covered;
    if (!taken.isEmpty()) {
        // The window covers its display: its coordinates are the display's.
        const QRect area = taken.boundingRect();
        const QPixmap part = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        replaceBackdropPart(taken, part, area);
    }
    clearMask();
}

void DrawingWindow::cancelBackdropRetake()
{
    backdropRetakeTimer_.stop();
    retakeHold_.reset();
    if (backdropRetake_.isEmpty())
        return;
    ownWindowsInBackdrop_ += std::exchange(backdropRetake_, QRegion());
    holdPointer(false);
    clearMask();
}

void DrawingWindow::forgetOwnWindowsInBackdrop()
{
    cancelBackdropRetake();
    ownWindowsInBackdrop_ = QRegion();
    placesBeneath_.clear();
    changedBeneath_ = QRegion();
    for (const QPointer<QWidget>& window : std::exchange(windowsInBackdrop_, {})) {
        if (window)
            window->removeEventFilter(this);
    }
}

void DrawingWindow::showLecturePictureUnderInk()
{
    // Only the ink shows; under it the lecture backdrop's picture, so that soft edges and
    // see-through strokes blend with the slide or board as they would on screen. Over the
    // desktop there is nothing to blend with.
    QScreen* screen = displayScreen();
    const QPixmap lecture = lectureBackdropPicture && screen ? lectureBackdropPicture(screen) : QPixmap();
    showsLecturePicture_ = !lecture.isNull();
    drawingView_->setBackdrop(lecture);
}

void DrawingWindow::refreshLectureBackdropPicture()
{
    if (!compositing_ && !takesPointer()) {
        if (isVisible())
            showLecturePictureUnderInk();
        return;
    }
    if (compositing_ || !takesPointer() || backdropTimer_.isActive() || !drawingView_->hasBackdrop())
        return;
    QScreen* screen = displayScreen();
    const QPixmap lecture = lectureBackdropPicture && screen ? lectureBackdropPicture(screen) : QPixmap();
    if (!lecture.isNull()) {
        forgetOwnWindowsInBackdrop();
        showsLecturePicture_ = true;
        drawingView_->setBackdrop(lecture);
        return;
    }
    if (!showsLecturePicture_)
        return;
    // The backdrop went away: take a fresh picture of the display once it has repainted.
    showsLecturePicture_ = false;
    drawingView_->setBackdrop({});
    refreshCompositing();
}

void DrawingWindow::applyContentMask()
{
    if (compositing_ || takesPointer())
        return;
    // Only the ink: the clear pixels around it would show black. An empty mask would show the
    // whole window: a region outside it shows nothing. Nothing at all while a picture of the
    // screen is taken.
    const QRegion region = screenPictureHolds > 0 ? QRegion() : drawingView_->inkRegion();
    const QRegion before = mask();
    setMask(region.isEmpty() ? shapeShowingNothing : region);
    // Pixels the shape shows anew are painted again: while the shape showed nothing, the window
    // counted as hidden and its paints were dropped, so what it kept there is clear, which shows
    // black.
    const QRegion shownAnew = region - before;
    if (!shownAnew.isEmpty())
        drawingView_->repaintPart(shownAnew);
}

int DrawingWindow::level() const
{
    return WindowStacker::shared().level(this);
}

void DrawingWindow::applyLevel(int level)
{
    if (level != this->level())
        WindowStacker::shared().setLevel(this, level);
}

void DrawingWindow::setActive(bool active, bool receivesInput, bool presentationOutput, bool underStage)
{
    isActive_ = active;
    receivesInput_ = receivesInput;
    isPresentationOutput_ = presentationOutput;
    isUnderStage_ = active && underStage;
    drawingView_->setActive(active, receivesInput);
    applyMouseRule();
    applyLevel(presentationOutput ? WindowLevel::audienceDrawing : WindowLevel::floating);
    refreshCompositing();
    refreshHaloCarriage();

    // An inactive canvas draws nothing: its window leaves the screen, so that neither the X server
    // nor a compositor blends a whole transparent display, and its pixels go back.
    if (!active) {
        holdPointer(false);
        hide();
        return;
    }
    WindowStacker::shared().orderFront(this);
    if (canBecomeKey()) {
        WindowStacker::shared().activate(this);
        drawingView_->setFocus(Qt::OtherFocusReason);
    }
}
