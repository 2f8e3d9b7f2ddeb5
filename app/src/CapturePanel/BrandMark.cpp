#include "CapturePanel/BrandMark.h"

#include <QuorlinCore/Feedback/QuorlinMascot.h>

#include <QPainter>
#include <QTransform>

namespace {

// The mascot's design units: its eyes are at (112, 108) and (144, 108), so a 256-unit square
// starting at (0, 0) puts them at 43.75 % and 56.25 % across and 42.2 % down.
constexpr qreal designSquare = 256;

QTransform designToSquare(const QRectF& square)
{
    const qreal scale = square.width() / designSquare;
    return QTransform::fromTranslate(square.left(), square.top()).scale(scale, scale);
}

} // namespace

namespace BrandMark {

void paint(QPainter& painter, const QRectF& square)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(designToSquare(square), true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1.0f, 0.541f, 0.357f));
    painter.drawPath(QuorlinMascot::octopusPath());
    painter.setBrush(QColor::fromRgbF(1.0f, 0.808f, 0.702f, 0.88f));
    painter.drawEllipse(QRectF(90, 96, 76, 56));
    for (const auto& [point, colour] : QuorlinMascot::suckerDots()) {
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(point.x() - 2.5, point.y() - 2.5, 5, 5));
    }
    painter.restore();
}

void paintTemplate(QPainter& painter, const QRectF& square, const QColor& tint)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(designToSquare(square), true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(QuorlinMascot::octopusPath());
    painter.restore();
}

} // namespace BrandMark
