#include "Preferences/Previews/KeyDisplayPreview.h"

#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Previews/PreviewLabel.h"

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>
#include <QuorlinCore/Localization/L.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

QFont capFont()
{
    return PFont::system(13, QFont::Bold);
}

QSizeF capSize(const QString& key)
{
    const QFontMetricsF metrics(capFont());
    return QSizeF(std::max<qreal>(26, metrics.horizontalAdvance(key) + 22), metrics.height() + 12);
}

} // namespace

KeyDisplayPreview::KeyDisplayPreview(std::function<Inputs()> inputs, QWidget* parent)
    : PreviewFrame(contentHeight, false, parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("KeyDisplayPreview"));
    refresh();
}

void KeyDisplayPreview::refresh()
{
    if (inputs_)
        shown_ = inputs_();
    update();
}

QStringList KeyDisplayPreview::exampleKeys(bool englishOnly)
{
    // Not localised: the caps read as the keyboard's keys.
    QStringList keys
        = hotkeyLabels(HotkeyModifiers(HotkeyModifiers::commandBit | HotkeyModifiers::shiftBit), QString());
    keys.removeAll(QString());
    keys.append(englishOnly ? QStringLiteral("C") : QStringLiteral("ㅊ"));
    return keys;
}

QList<QRectF> KeyDisplayPreview::capRects(const Inputs& inputs, const QRectF& screen)
{
    const QStringList keys = exampleKeys(inputs.englishOnly);
    QList<QSizeF> sizes;
    qreal rowWidth = 0;
    qreal rowHeight = 0;
    for (const QString& key : keys) {
        sizes.append(capSize(key));
        rowWidth += sizes.last().width();
        rowHeight = std::max(rowHeight, sizes.last().height());
    }
    rowWidth += capSpacing * qreal(std::max<qsizetype>(0, keys.size() - 1));

    qreal x = 0;
    switch (inputs.position) {
    case KeyDisplayPosition::bottomLeft:
        x = screen.left() + rowInset;
        break;
    case KeyDisplayPosition::bottomRight:
        x = screen.right() - rowInset - rowWidth;
        break;
    case KeyDisplayPosition::bottomCenter:
    case KeyDisplayPosition::topCenter:
        x = screen.center().x() - rowWidth / 2;
        break;
    }
    const qreal top = inputs.position == KeyDisplayPosition::topCenter ? screen.top() + rowInset
                                                                       : screen.bottom() - rowInset - rowHeight;
    QList<QRectF> rects;
    for (const QSizeF& size : sizes) {
        rects.append(QRectF(QPointF(x, top + (rowHeight - size.height()) / 2), size));
        x += size.width() + capSpacing;
    }
    return rects;
}

void KeyDisplayPreview::paintContent(QPainter& painter, const QRectF& screen)
{
    PreviewLabel::paint(painter, L::t(QStringLiteral("실시간 미리보기"), QStringLiteral("Live preview")), screen);
    const QStringList keys = exampleKeys(shown_.englishOnly);
    const QList<QRectF> rects = capRects(shown_, screen);
    painter.save();
    painter.setFont(capFont());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QRectF& cap = rects.at(i);
        PPaint::fillRounded(painter, cap, 7, QColor::fromRgbF(1, 1, 1, 0.15));
        PPaint::strokeInside(painter, cap, 7, QColor::fromRgbF(1, 1, 1, 0.25), 1);
        painter.setPen(QColor::fromRgbF(0.996, 0.957, 0.847));
        painter.drawText(cap, Qt::AlignCenter, keys.at(i));
    }
    painter.restore();
}
