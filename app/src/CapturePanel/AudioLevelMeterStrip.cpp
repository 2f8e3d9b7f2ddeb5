#include "CapturePanel/AudioLevelMeterStrip.h"

#include "CapturePanel/CapturePanelDesign.h"

#include <QPainter>

#include <algorithm>

AudioLevelMeterStrip::Cell AudioLevelMeterStrip::cell(qreal level, const QColor& tint, int index, int cellCount)
{
    const int n = std::max(cellCount, 1);
    const qreal lower = qreal(index) / n;
    const qreal upper = qreal(index + 1) / n;
    Cell result;
    result.fill = level >= upper ? 1.0 : level <= lower ? 0.0 : (level - lower) / (upper - lower);
    result.color = index == n - 1 && level >= warningLevel ? warningColor() : tint;
    result.opacity = std::max(result.fill, minimumOpacity);
    return result;
}

QColor AudioLevelMeterStrip::warningColor()
{
    return QColor::fromRgbF(1.0f, 0.42f, 0.3f);
}

void AudioLevelMeterStrip::paint(QPainter& painter, const QRectF& rect, qreal level, const QColor& tint, int cellCount)
{
    const int n = std::max(cellCount, 1);
    const qreal width = (rect.width() - 2.0 * (n - 1)) / n;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const Cell c = cell(level, tint, i, n);
        painter.setBrush(CapturePanelDesign::withOpacity(c.color, c.opacity));
        painter.drawRoundedRect(QRectF(rect.left() + i * (width + 2), rect.top(), width, rect.height()), 1.4, 1.4);
    }
    painter.restore();
}
