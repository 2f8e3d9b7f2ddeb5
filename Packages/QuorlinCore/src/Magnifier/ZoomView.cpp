#include "Magnifier/ZoomView.h"

#include "Magnifier/ZoomSettingsProviding.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <utility>

namespace {

// Centred lines, wrapped to the rectangle's width, 4 apart, from its top; what does not fit is
// cut off.
void drawCentredParagraph(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font)
{
    painter.save();
    painter.setClipRect(rect);
    qreal y = rect.top();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, y - rect.top()));
            y += line.height() + 4;
        }
        layout.endLayout();
        layout.draw(&painter, rect.topLeft());
    }
    painter.restore();
}

} // namespace

ZoomView::ZoomView(ZoomSettingsProviding* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void ZoomView::setFrame(const QImage& image, const QRect& area, const QSize& frameSize)
{
    frameImage_ = image;
    frameArea_ = area;
    frameSize_ = frameSize;
}

ZoomLoupeLayout ZoomView::layout() const
{
    ZoomLoupeLayout::Input input;
    if (settings_) {
        input.zoomFactor = settings_->zoomFactor();
        input.zoomRadius = settings_->zoomRadius();
    }
    input.cursorLocal = cursorLocal_;
    input.cursorOnScreen = cursorOnScreen_;
    input.viewSize = size();
    input.imageSize = frameImage_.isNull() ? QSize() : frameSize_;
    input.errorMessage = errorMessage_;
    return ZoomLoupeLayout::make(input);
}

void ZoomView::refresh()
{
    const ZoomLoupeLayout current = layout();
    const QRect bounds = current.paintedBounds().toAlignedRect();
    const QRect dirty = bounds | std::exchange(refreshedBounds_, bounds);
    if (!dirty.isEmpty())
        update(dirty);
    QRegion region = current.paintedRegion();
    if (region != paintedRegion_) {
        paintedRegion_ = region;
        emit paintedRegionChanged(paintedRegion_);
    }
}

void ZoomView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const ZoomLoupeLayout current = layout();
    switch (current.kind) {
    case ZoomLoupeLayout::Kind::nothing:
        break;
    case ZoomLoupeLayout::Kind::loadingBox:
    case ZoomLoupeLayout::Kind::errorBox:
        drawCenterBox(painter, current);
        break;
    case ZoomLoupeLayout::Kind::loupe:
        drawLoupe(painter, current);
        break;
    }
}

void ZoomView::drawLoupe(QPainter& painter, const ZoomLoupeLayout& layout) const
{
    const QRectF& loupe = layout.loupeRect;
    painter.save();
    QPainterPath circle;
    circle.addEllipse(loupe);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(circle);
    // Where the display ends, the loupe shows this dark fill.
    painter.fillRect(loupe, QColor(0, 0, 0, int(0.35 * 255 + 0.5)));
    // The picture may show only part of the frame: draw the part of the crop it holds, in its
    // place inside the crop's target.
    const QRect held = layout.crop & frameArea_;
    if (!held.isEmpty()) {
        const QRectF& target = layout.cropTarget;
        const qreal sx = target.width() / layout.crop.width();
        const qreal sy = target.height() / layout.crop.height();
        const QRectF heldTarget(target.left() + (held.left() - layout.crop.left()) * sx,
            target.top() + (held.top() - layout.crop.top()) * sy, held.width() * sx, held.height() * sy);
        painter.drawImage(heldTarget, frameImage_, QRectF(held.translated(-frameArea_.topLeft())));
    }
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(loupe);
    painter.setPen(QPen(QColor(0, 0, 0, int(0.5 * 255 + 0.5)), 1));
    painter.drawEllipse(loupe.adjusted(-2, -2, 2, 2));
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.65 * 255 + 0.5)));
    painter.drawRoundedRect(layout.pillRect, 5, 5);
    painter.setFont(ZoomLoupeLayout::labelFont());
    painter.setPen(Qt::white);
    painter.drawText(layout.labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.label);
    painter.restore();
}

void ZoomView::drawCenterBox(QPainter& painter, const ZoomLoupeLayout& layout) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = layout.borderColor;
    border.setAlphaF(0.7f);
    painter.setPen(QPen(border, 2));
    painter.setBrush(QColor(0, 0, 0, int(0.85 * 255 + 0.5)));
    painter.drawRoundedRect(layout.box, 16, 16);

    painter.setFont(ZoomLoupeLayout::titleFont());
    painter.setPen(Qt::white);
    painter.drawText(layout.titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.title);

    painter.setPen(QColor(255, 255, 255, int(0.8 * 255 + 0.5)));
    drawCentredParagraph(painter, layout.bodyRect, layout.body, ZoomLoupeLayout::bodyFont());
    painter.restore();
}
