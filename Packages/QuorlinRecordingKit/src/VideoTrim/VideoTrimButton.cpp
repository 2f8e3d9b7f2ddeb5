#include <QuorlinRecordingKit/VideoTrim/VideoTrimButton.h>

#include <QuorlinRecordingKit/VideoTrim/VideoTrimStyle.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont sizedFont(double size, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(size * 0.75);
    f.setWeight(weight);
    return f;
}

QFont monoFont(double size)
{
    QFont f = QFont(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(size * 0.75);
    f.setWeight(QFont::Medium);
    return f;
}

} // namespace

VideoTrimButton::VideoTrimButton(Style style, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , style_(style)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(style == Style::secondary || style == Style::primary || style == Style::segment
            ? QSizePolicy::Expanding
            : QSizePolicy::Fixed,
        QSizePolicy::Fixed);
}

void VideoTrimButton::setActive(bool active)
{
    active_ = active;
    update();
}

void VideoTrimButton::setKeyHint(const QString& hint)
{
    keyHint_ = hint;
    updateGeometry();
    update();
}

QFont VideoTrimButton::labelFont() const
{
    switch (style_) {
    case Style::chip:
        return sizedFont(11.5, QFont::Medium);
    case Style::icon:
        return sizedFont(11, QFont::DemiBold);
    case Style::segment:
        return sizedFont(11.5, active_ ? QFont::DemiBold : QFont::Medium);
    case Style::primary:
        return sizedFont(12.5, QFont::DemiBold);
    case Style::secondary:
        return sizedFont(12, QFont::Medium);
    }
    return sizedFont(12, QFont::Medium);
}

QSize VideoTrimButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int iconWidth = icon().isNull() ? 0 : 14 + 6;
    int width = metrics.horizontalAdvance(text()) + iconWidth;
    if (!keyHint_.isEmpty())
        width += 6 + QFontMetrics(monoFont(9.5)).horizontalAdvance(keyHint_) + 8;
    switch (style_) {
    case Style::chip:
        return { width + 20, 28 };
    case Style::icon:
        return { 28, 28 };
    case Style::segment:
        return { width + 16, metrics.height() + 14 };
    case Style::primary:
        return { width + 16, metrics.height() + 20 };
    case Style::secondary:
        return { width + 16, metrics.height() + 16 };
    }
    return { width, 28 };
}

void VideoTrimButton::paintEvent(QPaintEvent*)
{
    using namespace VideoTrimStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    double opacity = 1;
    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    QColor label = VideoTrimStyle::text();
    double radius = 7;
    switch (style_) {
    case Style::chip:
        fill = pressed ? panel2() : withAlpha(bg(), 0.7);
        stroke = border();
        opacity = pressed ? 0.78 : 1;
        break;
    case Style::icon:
        fill = pressed ? panel2() : withAlpha(bg(), 0.7);
        stroke = border();
        label = textDim();
        break;
    case Style::segment:
        fill = active_ ? surface() : white(0.04);
        stroke = active_ ? borderStrong() : border();
        label = active_ ? VideoTrimStyle::text() : textDim();
        opacity = pressed ? 0.76 : 1;
        break;
    case Style::primary:
        fill = VideoTrimStyle::text();
        label = bg();
        radius = 9;
        opacity = pressed ? 0.78 : 1;
        break;
    case Style::secondary:
        stroke = border();
        label = textDim();
        radius = 9;
        opacity = pressed ? 0.75 : 1;
        break;
    }
    // Disabled buttons are dimmed here, as the editor's callers ask.
    if (!isEnabled())
        opacity *= 0.4;
    painter.setOpacity(opacity);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, fill);
    if (stroke.alpha() > 0) {
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(shape);
    }

    // Content: icon, title, key hint; centred.
    const QFont f = labelFont();
    const QFontMetrics metrics(f);
    const int iconSize = icon().isNull() ? 0 : 14;
    const int titleWidth = metrics.horizontalAdvance(text());
    const QFont hintFont = monoFont(9.5);
    const int hintWidth = keyHint_.isEmpty() ? 0 : QFontMetrics(hintFont).horizontalAdvance(keyHint_) + 8;
    int total = titleWidth + (iconSize ? iconSize + (text().isEmpty() ? 0 : 6) : 0) + (hintWidth ? hintWidth + 6 : 0);
    int x = (width() - total) / 2;
    const int midY = height() / 2;
    if (iconSize) {
        icon().paint(&painter, QRect(x, midY - iconSize / 2, iconSize, iconSize));
        x += iconSize + (text().isEmpty() ? 0 : 6);
    }
    painter.setFont(f);
    painter.setPen(label);
    painter.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += titleWidth + 6;
    if (hintWidth) {
        const QRectF cap(x, midY - 8, hintWidth, 16);
        QPainterPath capShape;
        capShape.addRoundedRect(cap, 3, 3);
        painter.fillPath(capShape, white(0.05));
        painter.setFont(hintFont);
        painter.setPen(textFaint());
        painter.drawText(cap, Qt::AlignCenter, keyHint_);
    }
}
