#include "Preferences/Previews/WebcamCornerPreview.h"

#include "Preferences/Previews/PreviewLabel.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QLinearGradient>
#include <QPainter>

WebcamCornerPreview::WebcamCornerPreview(std::function<Inputs()> inputs, QWidget* parent)
    : PreviewFrame(contentHeight, true, parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("WebcamCornerPreview"));
    refresh();
}

void WebcamCornerPreview::refresh()
{
    if (inputs_)
        shown_ = inputs_();
    update();
}

QRectF WebcamCornerPreview::bubbleRect(WebcamPIPWindow::Corner corner, const QRectF& screen)
{
    const bool left = corner == WebcamPIPWindow::Corner::topLeft || corner == WebcamPIPWindow::Corner::bottomLeft;
    const bool top = corner == WebcamPIPWindow::Corner::topLeft || corner == WebcamPIPWindow::Corner::topRight;
    const qreal x = left ? screen.left() + bubbleInset : screen.right() - bubbleInset - bubbleSide;
    const qreal y = top ? screen.top() + bubbleInset : screen.bottom() - bubbleInset - bubbleSide;
    return QRectF(x, y, bubbleSide, bubbleSide);
}

AnyShape WebcamCornerPreview::maskShape(WebcamPIPWindow::Shape shape)
{
    return shape == WebcamPIPWindow::Shape::circle ? AnyShape::circle() : AnyShape::roundedRectangle(12);
}

void WebcamCornerPreview::paintContent(QPainter& painter, const QRectF& screen)
{
    const QRectF bubble = bubbleRect(shown_.corner, screen);
    const QPainterPath mask = maskShape(shown_.shape).path(bubble);

    painter.save();
    // The shadow: black at 25 %, 4 down, softened by a few widening rings.
    painter.setPen(Qt::NoPen);
    for (int ring = 4; ring >= 1; --ring) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25 / 4));
        const qreal grow = ring;
        painter.drawPath(maskShape(shown_.shape).path(bubble.adjusted(-grow, -grow, grow, grow).translated(0, 4)));
    }
    painter.setClipPath(mask, Qt::IntersectClip);
    QLinearGradient fill(bubble.topLeft(), bubble.bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(0.976, 0.784, 0.29));
    fill.setColorAt(1, QColor::fromRgbF(0.898, 0.42, 0.341));
    painter.fillRect(bubble, fill);
    SymbolIcon::paint(painter, QStringLiteral("video.fill"),
        QRectF(bubble.center().x() - 13, bubble.center().y() - 13, 26, 26), Qt::white);
    painter.restore();

    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawPath(mask);
    painter.restore();

    PreviewLabel::paint(painter,
        L::t(QStringLiteral("드래그로 이동 · 우클릭 옵션"), QStringLiteral("Drag to move · right-click options")),
        screen);
}
