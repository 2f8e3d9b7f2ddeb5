#include "Feedback/QuorlinReadyView.h"

#include "Feedback/QuorlinMascot.h"
#include "Geometry/ScreenCoordinates.h"
#include "ViewKit/SystemFont.h"

#include <QPainter>

#include <cmath>

QuorlinReadyView::QuorlinReadyView(const QString& message, QWidget* parent)
    : MascotAnimatedView(message, parent)
{
}

QuorlinReadyView::Frame QuorlinReadyView::frameAt(double t, const QSizeF& bounds)
{
    const double p = introProgress(t, introSeconds);
    const double bob = 2.4 * std::sin(8 * t);
    const double tilt = 0.035 * std::sin(7.5 * t);
    const double h = 84 * (0.84 + 0.16 * p);
    const double w = h * QuorlinMascot::designWidth / QuorlinMascot::designHeight;
    return {p, tilt, QRectF(bounds.width() - w - 18, 8 + 16 * p + bob, w, h), QRectF(18, bounds.height() - 48, 92, 34)};
}

void QuorlinReadyView::paintEvent(QPaintEvent*)
{
    const double H = height();
    const Frame f = frameAt(elapsed(), size());
    // The drawing is laid out with y growing upwards inside the view; flip each shape once.
    auto flip = [H](const QRectF& r) { return ScreenCoordinates::toQt(r, H); };
    auto flipPoint = [H](qreal x, qreal y) { return ScreenCoordinates::toQt(QPointF(x, y), H); };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QuorlinMascot::draw(painter, flip(f.mascot), f.rotation);

    painter.save();
    painter.setOpacity(f.progress);
    const QRectF B = f.bubble;
    const QRectF bubble = flip(B);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 199));
    painter.drawRoundedRect(bubble, 13, 13);
    painter.setPen(QPen(QColor(255, 255, 255, 41), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bubble, 13, 13);

    const QPointF tail[] = {flipPoint(B.right() - 16, B.top() + 7), flipPoint(B.right() + 8, B.top() - 2),
        flipPoint(B.right() - 6, B.top() + 17)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 199));
    painter.drawPolygon(tail, 3);

    const QFont font = SystemFont::ofSize(14, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(bubble, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, message());
    painter.restore();
}
