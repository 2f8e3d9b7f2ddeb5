#include "Feedback/MascotAnimatedView.h"

#include "Time/MediaClock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

MascotAnimatedView::MascotAnimatedView(const QString& message, QWidget* parent)
    : QWidget(parent)
    , message_(message)
    , startTime_(MediaClock::now())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MascotAnimatedView::start()
{
    startTime_ = MediaClock::now();
    stop();
    displayTimer_ = new QTimer(this);
    displayTimer_->setTimerType(Qt::PreciseTimer);
    displayTimer_->setInterval(static_cast<int>(std::lround(frameInterval * 1000.0)));
    connect(displayTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    displayTimer_->start();
}

void MascotAnimatedView::stop()
{
    if (!displayTimer_)
        return;
    displayTimer_->stop();
    displayTimer_->deleteLater();
    displayTimer_ = nullptr;
}

double MascotAnimatedView::elapsed() const
{
    return MediaClock::now() - startTime_;
}

double MascotAnimatedView::introProgress(double t, double introSeconds)
{
    const double x = std::clamp(t / introSeconds, 0.0, 1.0);
    return 1.0 - std::pow(1.0 - x, 3.0);
}
