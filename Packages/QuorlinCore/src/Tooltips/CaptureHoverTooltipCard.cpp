#include "Tooltips/CaptureHoverTooltipCard.h"

#include "ViewKit/SystemFont.h"
#include "ViewKit/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal titleToKeysSpacing = 4;
constexpr qreal keySpacing = 2;

WrappedText::Style titleStyle()
{
    QFont font = SystemFont::ofSize(12, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return {font, 0, Qt::AlignLeft, 0};
}

QFont keyFont()
{
    return SystemFont::ofSize(10.5, QFont::Medium);
}

WrappedText::Style descriptionStyle()
{
    return {SystemFont::ofSize(11), 1, Qt::AlignLeft, 0};
}

qreal keysWidth(const QStringList& shortcut)
{
    if (shortcut.isEmpty())
        return 0;
    const QFontMetricsF metrics(keyFont());
    qreal width = keySpacing * static_cast<qreal>(shortcut.size() - 1);
    for (const QString& key : shortcut)
        width += metrics.horizontalAdvance(key);
    return width;
}

struct CardLayout {
    QRectF title;
    qreal keysLeft = 0;
    qreal keysBaseline = 0;
    QRectF description;
    qreal height = 0;
};

CardLayout layOut(const QString& title, const QString& description, const QStringList& shortcut, qreal width)
{
    CardLayout layout;
    const qreal inner = std::max<qreal>(0, width - 2 * CaptureHoverTooltipCard::horizontalInset);
    const qreal keys = keysWidth(shortcut);
    const qreal titleWidth = std::max<qreal>(0, inner - titleToKeysSpacing - keys);
    const QSizeF titleSize = WrappedText::measure(title, titleStyle(), titleWidth);
    const QFontMetricsF titleMetrics(titleStyle().font);
    const QFontMetricsF keyMetrics(keyFont());

    // The keys sit on the title's first baseline.
    const qreal titleAscent = titleMetrics.ascent();
    const qreal keysAscent = keyMetrics.ascent();
    const qreal baseline = std::max(titleAscent, shortcut.isEmpty() ? 0 : keysAscent);
    const qreal rowTop = CaptureHoverTooltipCard::verticalInset;
    const qreal titleTop = rowTop + baseline - titleAscent;
    layout.title = QRectF(CaptureHoverTooltipCard::horizontalInset, titleTop, titleWidth, titleSize.height());
    layout.keysLeft = CaptureHoverTooltipCard::horizontalInset + inner - keys;
    layout.keysBaseline = rowTop + baseline;
    const qreal rowBottom = std::max(
        titleTop + titleSize.height(), shortcut.isEmpty() ? rowTop : rowTop + baseline + keyMetrics.descent());

    const qreal descriptionTop = rowBottom + CaptureHoverTooltipCard::rowSpacing;
    const QSizeF descriptionSize = WrappedText::measure(description, descriptionStyle(), inner);
    layout.description
        = QRectF(CaptureHoverTooltipCard::horizontalInset, descriptionTop, inner, descriptionSize.height());
    layout.height = descriptionTop + descriptionSize.height() + CaptureHoverTooltipCard::verticalInset;
    return layout;
}

}  // namespace

CaptureHoverTooltipCard::CaptureHoverTooltipCard(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CaptureHoverTooltipCard::setContent(const QString& title, const QString& description, const QStringList& shortcut)
{
    title_ = title;
    description_ = description;
    shortcut_ = shortcut;
    update();
}

qreal CaptureHoverTooltipCard::fittingHeight(
    const QString& title, const QString& description, const QStringList& shortcut, qreal width)
{
    return layOut(title, description, shortcut, width).height;
}

void CaptureHoverTooltipCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 36), 1));
    painter.setBrush(QColor::fromRgbF(0.082f, 0.082f, 0.094f));
    painter.drawRoundedRect(card, 7, 7);

    const CardLayout layout = layOut(title_, description_, shortcut_, width());
    WrappedText::draw(painter, layout.title, title_, titleStyle(), QColor(255, 255, 255, 245));

    if (!shortcut_.isEmpty()) {
        painter.setFont(keyFont());
        painter.setPen(QColor(255, 255, 255, 179));
        const QFontMetricsF metrics(keyFont());
        qreal x = layout.keysLeft;
        for (const QString& key : shortcut_) {
            painter.drawText(QPointF(x, layout.keysBaseline), key);
            x += metrics.horizontalAdvance(key) + keySpacing;
        }
    }
    WrappedText::draw(painter, layout.description, description_, descriptionStyle(), QColor(255, 255, 255, 173));
}
