#include "Feedback/FeedbackWindow.h"

#include "Windows/WindowLevel.h"
#include "Windows/WindowStacker.h"

#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

FeedbackWindow::FeedbackWindow(const QSize& size, double fadeInSeconds, double fadeOutSeconds)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , fadeInSeconds_(fadeInSeconds)
    , fadeOutSeconds_(fadeOutSeconds)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    WindowStacker::shared().setLevel(this, WindowLevel::feedback);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

void FeedbackWindow::present(double duration)
{
    const bool compositing = CompositingStatus::shared().isCompositingManagerRunning();
    if (!compositing) {
        // What is under the window now, before it is mapped: it stands in for see-through pixels.
        const QRect frame = geometry();
        if (QScreen* screen = QGuiApplication::screenAt(frame.center())) {
            const QRect local = frame.translated(-screen->geometry().topLeft());
            underlay_ = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
        }
    }
    setWindowOpacity(compositing ? 0.0 : 1.0);
    willPresent();
    WindowStacker::shared().orderFront(this);
    if (compositing)
        animateOpacity(1.0, fadeInSeconds_);

    fadeTimer_ = new QTimer(this);
    fadeTimer_->setSingleShot(true);
    fadeTimer_->setTimerType(Qt::PreciseTimer);
    connect(fadeTimer_, &QTimer::timeout, this, &FeedbackWindow::dismiss);
    fadeTimer_->start(static_cast<int>(std::lround(std::max(0.0, duration) * 1000.0)));
}

void FeedbackWindow::dismiss()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    if (fadeTimer_)
        fadeTimer_->stop();
    willDismiss();
    animateOpacity(0.0, fadeOutSeconds_);
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        hide();
        close();
    });
}

void FeedbackWindow::paintEvent(QPaintEvent*)
{
    if (underlay_.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(rect(), underlay_);
}

void FeedbackWindow::animateOpacity(double to, double seconds)
{
    if (fade_)
        fade_->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(windowOpacity());
    animation->setEndValue(to);
    animation->setDuration(static_cast<int>(std::lround(seconds * 1000.0)));
    connect(animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    fade_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
