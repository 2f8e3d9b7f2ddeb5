#include "Presentation/PresentationModeWindow.h"

#include "Drawing/DrawingWindow.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeClickGate.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

PresentationModeWindow::PresentationModeWindow(QScreen* screen, AppSettings* settings, bool compactSlideShow,
    PresentationModeView::Callbacks callbacks, CompactControlsVisibility::Clock clock)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::NoDropShadowWindowHint)
    , settings_(settings)
    , screen_(screen)
    , displayID_(DisplayIdentity::displayID(screen))
    , compact_(compactSlideShow)
    , callbacks_(callbacks)
{
    setObjectName(QStringLiteral("presentationModeWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    callbacks.onOpenMainUI = nullptr;
    callbacks.onChromeContentSize = nullptr;
    view_
        = new PresentationModeView(screen, settings, compactSlideShow, std::nullopt, callbacks, this, std::move(clock));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    winId();
    if (windowHandle() && screen)
        windowHandle()->setScreen(screen);
    connect(&settledPicture_, &SettledDisplayPicture::taken, this, &PresentationModeWindow::showDesktopPicture);
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] {
        if (isVisible())
            refreshCompositing();
    });
    if (settings) {
        const auto follow = [this] {
            if (isVisible())
                refreshCompositing();
        };
        connect(settings, &AppSettings::lectureThemeChanged, this, follow);
        connect(settings, &AppSettings::mousePassThroughEnabledChanged, this, follow);
    }
    WindowStacker::shared().setLevel(this, WindowLevel::presentationStage);
    // The windows the teacher works in come over it while it shows.
    WindowRoles::setLessonSurface(this);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

PresentationModeWindow::~PresentationModeWindow() = default;

QRectF PresentationModeWindow::slideSurfaceOnScreen() const
{
    const QPoint screenOrigin = screen_ ? screen_->geometry().topLeft() : QPoint();
    return view_->slideSurfaceRect().translated(view_->mapTo(this, QPoint()) + pos() - screenOrigin);
}

void PresentationModeWindow::fitTo(QScreen* screen)
{
    if (!screen)
        return;
    screen_ = screen;
    if (windowHandle())
        windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    view_->setTargetScreen(screen);
    // A picture of the display it covered before is of no use on this one.
    if (!desktopPicture_.isNull() || settledPicture_.isWaiting()) {
        dropDesktopPicture();
        if (isVisible())
            refreshCompositing();
    }
}

bool PresentationModeWindow::containsMouseModeChrome(const QPointF& localPoint) const
{
    if (!screen_)
        return false;
    const QRect frame = screen_->geometry();
    const QRect visible = screen_->availableGeometry();
    const double padding = PresentationMouseModeChrome::topChromePadding(frame.top(), visible.top());
    const double inset = std::max(0.0, double((frame.y() + frame.height()) - (visible.y() + visible.height())));
    return PresentationMouseModeChrome::containsChrome(localPoint, QSizeF(size()), padding, inset,
        PresentationChromeLayout::bottomToolWidth(QRectF(visible)), settings_ && settings_->mousePassThroughEnabled());
}

void PresentationModeWindow::setIgnoresMouseEvents(bool ignores)
{
    if (ignoresMouse_ == ignores)
        return;
    ignoresMouse_ = ignores;
    if (QWindow* window = windowHandle()) {
        // As the drawing windows do: the native window stays mapped, its input region follows.
        Qt::WindowFlags flags = window->flags();
        flags.setFlag(Qt::WindowTransparentForInput, ignores);
        overrideWindowFlags(flags);
        window->setFlags(flags);
    }
}

void PresentationModeWindow::updateMouseModePassThrough(const QPointF& globalPoint)
{
    if (compact_) {
        setIgnoresMouseEvents(false);
        return;
    }
    if (isVisible() && settings_ && settings_->mode() == OverlayMode::presentation
        && settings_->mousePassThroughEnabled() && geometry().contains(globalPoint.toPoint())) {
        setIgnoresMouseEvents(!containsMouseModeChrome(globalPoint - QPointF(geometry().topLeft())));
        return;
    }
    setIgnoresMouseEvents(false);
}

void PresentationModeWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers flags
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Escape && flags == Qt::NoModifier) {
        if (callbacks_.onClose)
            callbacks_.onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PresentationModeWindow::paintEvent(QPaintEvent*)
{
    if (desktopPicture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), desktopPicture_);
}

void PresentationModeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshCompositing();
}

bool PresentationModeWindow::isSeeThrough() const
{
    return !compact_ && settings_ && settings_->lectureTheme() == LectureTheme::transparent;
}

void PresentationModeWindow::setShowsNothing(bool nothing)
{
    showsNothing_ = nothing;
    // The native window's shape only: a widget mask would also hide the view from the widgets'
    // own search for the one under the pointer, and a press held by the grab while nothing shows
    // would reach the stage itself, which draws nothing. An empty mask would show the whole
    // window: a region outside it shows nothing.
    if (QWindow* window = windowHandle())
        window->setMask(nothing ? QRegion(-2, -2, 1, 1) : QRegion());
}

void PresentationModeWindow::refreshCompositing()
{
    const bool compositing = CompositingStatus::shared().isCompositingManagerRunning();
    if (compositing || !isSeeThrough()) {
        // Translucency works, or the stage covers the display with its own paint.
        dropDesktopPicture();
        setShowsNothing(false);
        update();
        return;
    }
    if (settings_ && settings_->mousePassThroughEnabled()) {
        // The pointer goes to the desktop: the stage draws nothing, so it shows nothing and the
        // desktop stays live below it.
        dropDesktopPicture();
        setShowsNothing(true);
        return;
    }
    if (!desktopPicture_.isNull() || settledPicture_.isWaiting())
        return;
    QScreen* screen = screen_ ? screen_.data() : this->screen();
    if (!screen)
        return;
    // Nothing of the stage shows until the picture is taken; the pointer stays with it, so a
    // click meant for the stage never reaches the program below.
    setShowsNothing(true);
    holdPointer(true);
    // One picture of the screen as shown, once the windows below have come to light and
    // repainted; the pointer's ring and the drawing windows' ink (the stage draws the ink itself)
    // leave the screen meanwhile too.
    screenPictureHold_ = OverlayWindow::holdForScreenPicture();
    inkHold_ = DrawingWindow::holdForScreenPicture();
    settledPicture_.start(screen);
}

void PresentationModeWindow::holdPointer(bool hold)
{
    DrawingWindow::holdPointerOf(this, &holdsPointer_, hold);
}

void PresentationModeWindow::dropDesktopPicture()
{
    settledPicture_.cancel();
    screenPictureHold_.reset();
    inkHold_.reset();
    holdPointer(false);
    desktopPicture_ = QPixmap();
}

void PresentationModeWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Shown again, it takes a fresh picture.
    dropDesktopPicture();
}

void PresentationModeWindow::showDesktopPicture(const QPixmap& picture)
{
    // The ring and the ink come back, and the pointer is let go, whatever happens next.
    const std::shared_ptr<void> hold = std::move(screenPictureHold_);
    const std::shared_ptr<void> inkHold = std::move(inkHold_);
    holdPointer(false);
    if (CompositingStatus::shared().isCompositingManagerRunning() || !isSeeThrough()
        || (settings_ && settings_->mousePassThroughEnabled()))
        return;
    desktopPicture_ = picture;
    setShowsNothing(false);
    update();
}
