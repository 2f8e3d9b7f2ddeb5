#include "CapturePanel/VoiceLevelStageMeter.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/VoiceGainMeterControl.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal spacing = 3;
constexpr qreal inset = 2;

QColor systemOrange()
{
    return QColor::fromRgbF(1.0f, 0.58f, 0.0f);
}

} // namespace

VoiceLevelStageMeter::VoiceLevelStageMeter(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VoiceLevelStageMeter"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(24);
}

void VoiceLevelStageMeter::setState(const QList<qreal>& samples, qreal level, bool isRecording, bool isPaused)
{
    samples_ = samples;
    level_ = level;
    recording_ = isRecording;
    paused_ = isPaused;
    update();
}

qreal VoiceLevelStageMeter::barWidth(qreal width, int count)
{
    const int n = std::max(count, 1);
    return std::max<qreal>(3, (width - (n - 1) * spacing) / n);
}

qreal VoiceLevelStageMeter::heightFraction(
    int index, int count, qreal sample, qreal level, bool isRecording, bool isPaused)
{
    const int n = std::max(count, 1);
    const qreal d = std::abs(index - (n - 1) / 2.0) / std::max(n / 2.0, 1.0);
    const qreal shaped = sample * (1 - 0.45 * d) * 0.78;
    const qreal lift = isRecording && !isPaused ? std::max<qreal>(level, 0.18) * 0.22 : 0.0264;
    const qreal h = shaped + lift;
    return h < 0.08 ? 0.08 : std::min<qreal>(h, 0.96);
}

QColor VoiceLevelStageMeter::barColor(qreal sample, bool isRecording, bool isPaused)
{
    if (isPaused)
        return CapturePanelDesign::withOpacity(systemOrange(), 0.55);
    if (sample > 0.86)
        return VoiceGainMeterControl::hotColor();
    return CapturePanelDesign::withOpacity(VoiceGainMeterControl::iceColor(), isRecording ? 0.84 : 0.42);
}

void VoiceLevelStageMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF area = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    const int n = int(samples_.size());
    if (n == 0)
        return;
    const qreal w = barWidth(area.width(), n);
    const qreal total = n * w + (n - 1) * spacing;
    qreal x = area.left() + (area.width() - total) / 2;
    for (int i = 0; i < n; ++i) {
        const qreal h
            = std::max<qreal>(6, heightFraction(i, n, samples_[i], level_, recording_, paused_) * area.height());
        const QRectF bar(x, area.center().y() - h / 2, w, h);
        painter.setBrush(barColor(samples_[i], recording_, paused_));
        painter.drawRoundedRect(bar, w / 2, w / 2);
        x += w + spacing;
    }
}
