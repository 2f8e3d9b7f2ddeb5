#include "Drawing/Toolbar/ChromePainting.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ChromePainting {

QFont systemFont(qreal points, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setWeight(weight);
    return font;
}

void symbol(QPainter& painter, const QString& name, const QPointF& center, qreal points, const QColor& color)
{
    const qreal size = SymbolIcon::sizeForFontSize(points);
    SymbolIcon::paint(painter, name, QRectF(center.x() - size / 2, center.y() - size / 2, size, size), color);
}

void text(QPainter& painter, const QRectF& rect, const QString& value, const QFont& font, const QColor& color,
    Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, value);
}

void roundedRect(
    QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke, qreal strokeWidth)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    if (fill.alpha() > 0)
        painter.fillPath(path, fill);
    if (stroke.isValid() && stroke.alpha() > 0) {
        QPainterPath inner;
        const qreal half = strokeWidth / 2;
        inner.addRoundedRect(
            rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half), std::max(0.0, radius - half));
        painter.strokePath(inner, QPen(stroke, strokeWidth));
    }
}

void symbolOverKey(QPainter& painter, const QRectF& rect, const QString& icon, qreal iconPoints, const QString& key,
    qreal keyPoints, const QColor& iconColor, const QColor& keyColor, qreal spacing, QFont::Weight weight)
{
    const qreal iconSize = SymbolIcon::sizeForFontSize(iconPoints);
    // Linux key labels ("Ctrl+Shift+X") are longer than single glyphs: shrink them to fit.
    QFont keyFont = systemFont(keyPoints, weight, true);
    for (qreal points = keyPoints; points > 6 && QFontMetricsF(keyFont).horizontalAdvance(key) > rect.width() - 2;) {
        points -= 0.5;
        keyFont = systemFont(points, weight, true);
    }
    const qreal keyHeight = key.isEmpty() ? 0 : QFontMetricsF(keyFont).height();
    const qreal total = iconSize + (key.isEmpty() ? 0 : spacing + keyHeight);
    const qreal top = rect.center().y() - total / 2;
    symbol(painter, icon, QPointF(rect.center().x(), top + iconSize / 2), iconPoints, iconColor);
    if (!key.isEmpty())
        text(painter, QRectF(rect.left(), top + iconSize + spacing, rect.width(), keyHeight), key, keyFont, keyColor);
}

void scaleAbout(QPainter& painter, const QRectF& rect, qreal factor)
{
    painter.translate(rect.center());
    painter.scale(factor, factor);
    painter.translate(-rect.center());
}

bool isLightThemeText(const QString& raw)
{
    return raw == QStringLiteral("light");
}

} // namespace ChromePainting

QColor ChromePainting::mix(const QColor& from, const QColor& to, qreal t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    auto channel = [t](float x, float y) { return std::clamp(x + (y - x) * float(t), 0.0f, 1.0f); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
        channel(a.alphaF(), b.alphaF()));
}
