#include "Feedback/QuorlinAnnounceView.h"

#include "Feedback/QuorlinMascot.h"
#include "Geometry/ScreenCoordinates.h"
#include "ViewKit/DropShadow.h"
#include "ViewKit/SystemFont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QuorlinAnnounceView::QuorlinAnnounceView(const QString& message, QWidget* parent)
    : MascotAnimatedView(message, parent)
{
}

WrappedText::Style QuorlinAnnounceView::textStyle()
{
    const QFont font = SystemFont::ofSize(16, QFont::DemiBold);
    return {font, 3, Qt::AlignLeft, 0};
}

QuorlinAnnounceView::Frame QuorlinAnnounceView::frameAt(double t, const QSizeF& bounds, const QString& message)
{
    const double p = introProgress(t, introSeconds);
    const double bob = 3.5 * std::sin(5 * t);
    const double tilt = 0.045 * std::sin(4.5 * t);
    const double h = 130 + 22 * p;
    const double w = h * QuorlinMascot::designWidth / QuorlinMascot::designHeight;
    const double midY = bounds.height() / 2;
    const QRectF mascot(36, midY - h / 2 + bob - 6, w, h);

    const double x0 = mascot.right() + 28;
    const double W = bounds.width() - x0 - 30;
    const double textHeight = std::ceil(WrappedText::measure(message, textStyle(), W - 36).height());
    const double H = std::max(textHeight + 36, 80.0);
    const QRectF bubble(x0, midY - H / 2, W, H);
    const QRectF text(bubble.left() + 18, bubble.top() + (H - textHeight) / 2, W - 36, textHeight);
    return {p, tilt, mascot, bubble, text};
}

void QuorlinAnnounceView::paintEvent(QPaintEvent*)
{
    const double viewHeight = height();
    const Frame f = frameAt(elapsed(), size(), message());
    // The drawing is laid out with y growing upwards inside the view; flip each shape once.
    auto flip = [viewHeight](const QRectF& r) { return ScreenCoordinates::toQt(r, viewHeight); };
    auto flipPoint = [viewHeight](qreal x, qreal y) { return ScreenCoordinates::toQt(QPointF(x, y), viewHeight); };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QuorlinMascot::draw(painter, flip(f.mascot), f.rotation);

    painter.save();
    painter.setOpacity(f.progress);
    const QRectF B = f.bubble;
    const QRectF bubble = flip(B);
    const QColor fill(0, 0, 0, 219);
    DropShadow::paint(painter, bubble, {QPointF(0, 4), 18, QColor(0, 0, 0, 87)}, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(bubble, 18, 18);
    });

    const QPointF tail[] = {flipPoint(B.left() + 14, B.center().y() + 12), flipPoint(B.left() - 12, B.center().y()),
        flipPoint(B.left() + 14, B.center().y() - 12)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(tail, 3);

    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bubble, 18, 18);

    WrappedText::draw(painter, flip(f.text), message(), textStyle(), Qt::white);
    painter.restore();
}
