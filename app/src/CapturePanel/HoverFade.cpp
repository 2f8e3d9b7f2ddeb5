#include "CapturePanel/HoverFade.h"

#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

HoverFade::HoverFade(QWidget* widget, double seconds)
    : QObject(widget)
    , widget_(widget)
    , animation_(new QVariantAnimation(this))
{
    animation_->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        value_ = std::clamp(value.toDouble(), 0.0, 1.0);
        if (widget_)
            widget_->update();
        emit valueChanged(value_);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { emit settled(target_); });
}

void HoverFade::setTarget(bool on)
{
    if (target_ == on)
        return;
    target_ = on;
    animation_->stop();
    animation_->setStartValue(value_);
    animation_->setEndValue(on ? 1.0 : 0.0);
    animation_->start();
}

bool HoverFade::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void HoverFade::jumpTo(int milliseconds)
{
    if (isRunning())
        animation_->setCurrentTime(milliseconds);
}

QColor HoverFade::mix(const QColor& from, const QColor& to, qreal t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const qreal k = t;
    const auto blend = [k](float a, float b) { return a + (b - a) * float(k); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()), blend(a.blueF(), b.blueF()),
        blend(a.alphaF(), b.alphaF()));
}
