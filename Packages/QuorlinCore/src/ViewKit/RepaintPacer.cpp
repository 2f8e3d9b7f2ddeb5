#include "ViewKit/RepaintPacer.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

RepaintPacer::RepaintPacer(QWidget* widget)
    : QObject(widget)
    , widget_(widget)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &RepaintPacer::send);
}

double RepaintPacer::frameInterval() const
{
    const QScreen* screen = widget_->screen();
    const double rate = screen ? screen->refreshRate() : 0;
    // Rates outside what displays show are reports of no rate at all.
    return rate >= 24 && rate <= 500 ? 1.0 / rate : 1.0 / 60;
}

void RepaintPacer::request(const QRegion& region)
{
    if (region.isEmpty())
        return;
    waiting_ += region;
    if (!enabled_) {
        timer_.stop();
        send();
        return;
    }
    const qint64 frame = qint64(std::ceil(frameInterval() * 1000));
    const qint64 since = sinceLastSend_.isValid() ? sinceLastSend_.elapsed() : frame;
    if (timer_.isActive() && !(waitsForNextRequest_ && since >= frame - frame / 4))
        return;
    if (since >= frame - frame / 4) {
        timer_.stop();
        send();
        return;
    }
    const qint64 late = waitsForNextRequest_ ? frame / 2 : 0;
    timer_.start(int(std::max<qint64>(1, frame - since + late)));
}

void RepaintPacer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled && timer_.isActive()) {
        timer_.stop();
        send();
    }
}

void RepaintPacer::send()
{
    sinceLastSend_.restart();
    const QRegion region = std::exchange(waiting_, QRegion());
    if (sender_)
        sender_(region);
    else if (paintsAtOnce_)
        widget_->repaint(region);
    else
        widget_->update(region);
}
