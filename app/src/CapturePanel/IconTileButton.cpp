#include "CapturePanel/IconTileButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal iconBoxSide = 28;
constexpr qreal iconSide = 16;
constexpr qreal columnSpacing = 5;
constexpr qreal captionPoints = 11.6;
constexpr qreal keyCapPoints = 9.4;
constexpr qreal emptyKeyRowHeight = 11;

QFont captionFont()
{
    QFont font = CapturePanelDesign::font(captionPoints, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return font;
}

QFont keyCapFont()
{
    return CapturePanelDesign::monospacedFont(keyCapPoints, QFont::Medium);
}

qreal keyRowHeight(const QStringList& keys)
{
    return keys.isEmpty() ? emptyKeyRowHeight : QFontMetricsF(keyCapFont()).height();
}

void scaleAbout(QPainter& painter, const QPointF& centre, qreal scale)
{
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

} // namespace

IconTileButton::IconTileButton(const QString& title, const QStringList& shortcutKeys, const QColor& tint, bool active,
    IconBuilder iconBuilder, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , title_(title)
    , shortcutKeys_(shortcutKeys)
    , tint_(tint)
    , active_(active)
    , iconBuilder_(std::move(iconBuilder))
    , action_(std::move(action))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title_);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    refreshHoverCard();
}

void IconTileButton::setTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    setAccessibleName(title_);
    refreshHoverCard();
    update();
}

void IconTileButton::setShortcutKeys(const QStringList& keys)
{
    if (shortcutKeys_ == keys)
        return;
    shortcutKeys_ = keys;
    refreshHoverCard();
    update();
}

void IconTileButton::setTint(const QColor& tint)
{
    if (tint_ == tint)
        return;
    tint_ = tint;
    update();
}

void IconTileButton::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    update();
}

void IconTileButton::setPulsing(bool pulsing)
{
    // A pulsing tile looks like any other; the request is kept for whoever wants to show it.
    pulsing_ = pulsing;
}

void IconTileButton::setHintDescription(const QString& description)
{
    if (hintDescription_ == description)
        return;
    hintDescription_ = description;
    refreshHoverCard();
}

void IconTileButton::setIconBuilder(IconBuilder builder)
{
    iconBuilder_ = std::move(builder);
    update();
}

void IconTileButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
}

void IconTileButton::refreshHoverCard()
{
    CapturePanelHoverCard::attach(this, title_, hintDescription_, shortcutKeys_);
}

QColor IconTileButton::tileFill() const
{
    if (active_)
        return CapturePanelDesign::withOpacity(tint_, 0.14);
    return hover_ ? CapturePanelDesign::panel3() : CapturePanelDesign::panel2();
}

QColor IconTileButton::tileStroke() const
{
    return active_ ? CapturePanelDesign::withOpacity(tint_, 0.42) : CapturePanelDesign::line();
}

QColor IconTileButton::iconBoxFill() const
{
    if (active_ || pressed_)
        return CapturePanelDesign::withOpacity(tint_, 0.24);
    return CapturePanelDesign::withOpacity(CapturePanelDesign::panel3(), 0.72);
}

QColor IconTileButton::iconBoxStroke() const
{
    return (active_ || pressed_) ? CapturePanelDesign::withOpacity(tint_, 0.45) : CapturePanelDesign::line();
}

QColor IconTileButton::iconColor() const
{
    return (active_ || pressed_) ? QColor(Qt::white) : tint_;
}

QSize IconTileButton::sizeHint() const
{
    return { 84, tileHeight };
}

QSize IconTileButton::minimumSizeHint() const
{
    return { 40, tileHeight };
}

void IconTileButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    scaleAbout(painter, bounds.center(), tileScale());

    // The tile.
    const QRectF tile = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(tileStroke(), 1));
    painter.setBrush(tileFill());
    painter.drawRoundedRect(tile, 11, 11);

    // The column: icon box, caption, key caps, centred as a whole.
    const qreal captionHeight = QFontMetricsF(captionFont()).height();
    const qreal columnHeight
        = iconBoxSide + columnSpacing + captionHeight + columnSpacing + keyRowHeight(shortcutKeys_);
    qreal y = bounds.center().y() - columnHeight / 2;

    const QRectF box(bounds.center().x() - iconBoxSide / 2, y, iconBoxSide, iconBoxSide);
    painter.save();
    scaleAbout(painter, box.center(), iconBoxScale());
    painter.setPen(QPen(iconBoxStroke(), 1));
    painter.setBrush(iconBoxFill());
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (iconBuilder_) {
        painter.translate(box.center() - QPointF(iconSide / 2, iconSide / 2));
        iconBuilder_(painter, QSizeF(iconSide, iconSide), iconColor());
    }
    painter.restore();
    y += iconBoxSide + columnSpacing;

    paintCaption(painter, QRectF(bounds.left() + 4, y, bounds.width() - 8, captionHeight));
    y += captionHeight + columnSpacing;
    paintKeyCaps(painter, QRectF(bounds.left() + 2, y, bounds.width() - 4, keyRowHeight(shortcutKeys_)));
}

void IconTileButton::paintCaption(QPainter& painter, const QRectF& area) const
{
    // One line: shrink to 85 % of the size first, then cut.
    FittedText::draw(painter, area, title_, captionFont(), CapturePanelDesign::text(), 0.85, Qt::AlignCenter);
}

void IconTileButton::paintKeyCaps(QPainter& painter, const QRectF& area) const
{
    if (shortcutKeys_.isEmpty())
        return;
    const QFont font = keyCapFont();
    const QFontMetricsF metrics(font);
    constexpr qreal spacing = 2;
    QList<qreal> widths;
    qreal total = 0;
    for (const QString& key : shortcutKeys_) {
        widths.append(std::max<qreal>(8, metrics.horizontalAdvance(key)));
        total += widths.last();
    }
    total += spacing * (shortcutKeys_.size() - 1);
    qreal x = area.center().x() - total / 2;
    painter.setFont(font);
    painter.setPen(CapturePanelDesign::textMute());
    for (qsizetype i = 0; i < shortcutKeys_.size(); ++i) {
        painter.drawText(
            QRectF(x, area.top(), widths[i], area.height()), Qt::AlignCenter | Qt::TextSingleLine, shortcutKeys_[i]);
        x += widths[i] + spacing;
    }
}

void IconTileButton::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconTileButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconTileButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void IconTileButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}
