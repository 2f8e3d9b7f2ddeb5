#include <QuorlinRecordingKit/AudioTrim/AudioTrimButton.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>

#include <QPainter>
#include <QPainterPath>

namespace {

struct Look {
    double fontSize;
    QFont::Weight weight;
    double padding;
    int height;
    double radius;
};

Look lookOf(AudioTrimButton::Style style)
{
    switch (style) {
    case AudioTrimButton::Style::chip:
        return { 11.5, QFont::Medium, 10, 30, 7 };
    case AudioTrimButton::Style::primaryMini:
        return { 11.5, QFont::DemiBold, 12, 30, 7 };
    case AudioTrimButton::Style::primary:
        return { 12, QFont::DemiBold, 15, 32, 8 };
    case AudioTrimButton::Style::secondary:
        break;
    }
    return { 12, QFont::Medium, 14, 32, 8 };
}

} // namespace

AudioTrimButton::AudioTrimButton(Style style, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , style_(style)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(lookOf(style).height);
    setFocusPolicy(Qt::NoFocus);
}

QFont AudioTrimButton::labelFont() const
{
    QFont f = font();
    const Look look = lookOf(style_);
    f.setPixelSize(qRound(look.fontSize));
    f.setWeight(look.weight);
    return f;
}

QSize AudioTrimButton::sizeHint() const
{
    const Look look = lookOf(style_);
    const QFontMetrics metrics(labelFont());
    int width = metrics.horizontalAdvance(text()) + int(2 * look.padding);
    if (!icon().isNull())
        width += 18;
    return { width, look.height };
}

double AudioTrimButton::contentOpacity() const
{
    const bool primary = style_ == Style::primary || style_ == Style::primaryMini;
    return primary && isDown() ? 0.76 : 1.0;
}

QColor AudioTrimButton::fillColour() const
{
    switch (style_) {
    case Style::chip:
        return isDown() ? AudioTrimStyle::withAlpha(AudioTrimStyle::border(), 0.08 * 0.6)
                        : QColor::fromRgbF(0, 0, 0, 0.04f);
    case Style::primaryMini:
    case Style::primary:
        return AudioTrimStyle::selection();
    case Style::secondary:
        break;
    }
    return QColor::fromRgbF(0, 0, 0, 0.035f);
}

void AudioTrimButton::paintEvent(QPaintEvent*)
{
    const Look look = lookOf(style_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? contentOpacity() : 0.4);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, look.radius, look.radius);
    p.fillPath(shape, fillColour());
    if (style_ == Style::chip || style_ == Style::secondary) {
        p.setPen(QPen(AudioTrimStyle::border(), 1));
        p.drawPath(shape);
    }
    const QColor textColour = style_ == Style::chip ? AudioTrimStyle::text()
        : style_ == Style::secondary                ? AudioTrimStyle::textDim()
                                                    : AudioTrimStyle::bg();
    QRectF content = box.adjusted(look.padding, 0, -look.padding, 0);
    if (!icon().isNull()) {
        icon().paint(&p, QRect(int(content.left()), int(box.center().y()) - 7, 14, 14));
        content.adjust(18, 0, 0, 0);
    }
    p.setFont(labelFont());
    p.setPen(textColour);
    p.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
}
