#include "Presentation/PresentationModeWindow.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowLevel.h>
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
        // Without compositing, the clear parts of the stage would be black: keep a picture of
        // the display (taken while the window is not on it yet) to draw them.
        if (!CompositingStatus::shared().isCompositingManagerRunning())
            frozenDesktop_ = screen->grabWindow(0);
    }
    winId();
    if (windowHandle() && screen)
        windowHandle()->setScreen(screen);
    // Without compositing the clear parts show the picture of the display; redraw when that changes.
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] { update(); });
    WindowStacker::shared().setLevel(this, WindowLevel::presentationStage);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

PresentationModeWindow::~PresentationModeWindow() = default;

void PresentationModeWindow::fitTo(QScreen* screen)
{
    if (!screen)
        return;
    screen_ = screen;
    if (windowHandle())
        windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    view_->setTargetScreen(screen);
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
    if (frozenDesktop_.isNull() || CompositingStatus::shared().isCompositingManagerRunning())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), frozenDesktop_);
}
