#include <QuorlinCaptureKit/Selector/RegionSelectorView.h>

#include <QuorlinCaptureKit/Recognition/QRCodeScanner.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorLoupe.h>

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal loupeMargin = 8;

QColor black(qreal alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

QFont labelFontOf(qreal pixelSize, QFont::Weight weight, bool monospaced = false)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    f.setPixelSize(int(pixelSize));
    f.setWeight(weight);
    return f;
}

// A rounded box with a soft shadow below it, filled and outlined.
void drawLabelBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QPen& outline)
{
    painter.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        painter.setBrush(black(0.75 / (i * 4)));
        painter.drawRoundedRect(box.translated(0, 1).adjusted(-i, -i, i, i), radius + i, radius + i);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(outline);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace

RegionSelectorView::RegionSelectorView(const QSize& screenSize, QList<WindowEntry> windowFrames,
    RegionSingleClickBehavior singleClickBehavior, const QColor& accentColor, bool showsHandles,
    const RegionSelectorHintText& hintText, QWidget* parent)
    : QWidget(parent)
    , windowFrames_(std::move(windowFrames))
    , singleClickBehavior_(singleClickBehavior)
    , accentColor_(accentColor)
    , showsHandles_(showsHandles)
    , hintText_(hintText)
{
    resize(screenSize);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    loupe_ = new RegionSelectorLoupe(this);
    loupe_->setScreenPointSize(QSizeF(screenSize));
}

void RegionSelectorView::setBackgroundImage(const QImage& image)
{
    background_ = image;
    loupe_->setSourceImage(image);
    repaintAll();
}

void RegionSelectorView::updateHover(const QPointF& point)
{
    std::optional<WindowEntry> candidate;
    for (const WindowEntry& entry : windowFrames_) {
        if (entry.rect.contains(point)) {
            candidate = entry;
            break;
        }
    }
    const bool same
        = (candidate && hoverWindow_ && candidate->rect == hoverWindow_->rect) || (!candidate && !hoverWindow_);
    if (!same) {
        hoverWindow_ = candidate;
        repaintAll();
    }
    updateLoupe(point);
}

void RegionSelectorView::updateLoupe(const QPointF& point)
{
    loupe_->setCursorLocal(point);
    const QRectF bounds = rect();
    if (!bounds.contains(point)) {
        loupe_->setActive(false);
        return;
    }
    loupe_->setActive(true);
    constexpr qreal width = RegionSelectorLoupe::loupeDiameter;
    constexpr qreal height = RegionSelectorLoupe::totalHeight;
    constexpr qreal offset = RegionSelectorLoupe::cursorOffset;
    // Right of and below the pointer; left of it near the right edge, above it near the bottom.
    qreal x = point.x() + offset;
    if (x + width > bounds.right() - loupeMargin)
        x = point.x() - width - offset;
    qreal y = point.y() + offset;
    if (y + height > bounds.bottom() - loupeMargin)
        y = point.y() - height - offset;
    x = std::max(std::min(x, bounds.right() - width - loupeMargin), loupeMargin);
    y = std::max(std::min(y, bounds.bottom() - height - loupeMargin), loupeMargin);
    loupe_->setLoupeFrame(QPointF(x, y));
}

void RegionSelectorView::enterEvent(QEnterEvent* event)
{
    updateLoupe(event->position());
}

void RegionSelectorView::leaveEvent(QEvent*)
{
    loupe_->setActive(false);
}

void RegionSelectorView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (tracker_.isPressed()) {
        const std::optional<SelectionMarks> before = selectionMarks();
        tracker_.drag(point, event->modifiers().testFlag(Qt::ShiftModifier));
        updateLoupe(point);
        const std::optional<SelectionMarks> after = selectionMarks();
        if (before && after) {
            // Inside both selections the picture shows undimmed and unmarked before and after.
            markForRepaint(before->marked.united(after->marked).subtracted(QRegion(before->open & after->open)));
        } else {
            repaintAll();
        }
        return;
    }
    tracker_.move(point);
    updateHover(point);
}

void RegionSelectorView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    tracker_.press(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    updateLoupe(event->position());
    repaintAll();
}

void RegionSelectorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool pressed = tracker_.isPressed();
    const std::optional<QRectF> hovered
        = hoverWindow_ ? std::optional<QRectF>(hoverWindow_->rect) : std::optional<QRectF>();
    const RegionSelectionTracker::Release selected = tracker_.release(singleClickBehavior_, hovered, QRectF(rect()));
    repaintAll();
    if (!pressed || !selected) {
        if (onCancel)
            onCancel();
        return;
    }
    if (onSelect)
        onSelect(*selected, event->modifiers());
}

void RegionSelectorView::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Space:
        if (tracker_.spaceDown())
            repaintAll();
        break;
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        break;
    case Qt::Key_A:
        if (control)
            reportScanQR();
        break;
    case Qt::Key_C:
        if (control && onPickColor)
            onPickColor(loupe_->currentHex(), loupe_->currentColor());
        break;
    default:
        break;
    }
}

void RegionSelectorView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // X11 repeats a held key as release and press pairs; only the real release ends moving.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        tracker_.spaceUp();
}

void RegionSelectorView::reportScanQR()
{
    const QImage& image = loupe_->sourceImage();
    const QSizeF screen = loupe_->screenPointSize();
    if (image.isNull() || screen.width() <= 0 || screen.height() <= 0)
        return;
    std::optional<QRectF> target;
    if (tracker_.didDrag())
        target = tracker_.selectionRect();
    if (!target && hoverWindow_)
        target = hoverWindow_->rect;
    if (!target || target->width() <= 4 || target->height() <= 4)
        return;
    const qreal sx = image.width() / screen.width();
    const qreal sy = image.height() / screen.height();
    const QRect pixels = QRectF(target->x() * sx, target->y() * sy, target->width() * sx, target->height() * sy)
                             .toAlignedRect()
                             .intersected(image.rect());
    if (pixels.isEmpty())
        return;
    QPointer<RegionSelectorView> self(this);
    QRCodeScanner::scan(image.copy(pixels), [self](std::optional<QString> text) {
        if (self && text && self->onScanQR)
            self->onScanQR(*text);
    });
}

void RegionSelectorView::markForRepaint(const QRegion& region)
{
    const QRegion inside = region.intersected(rect());
    if (inside.isEmpty())
        return;
    pendingRepaint_ += inside;
    update(inside);
}

std::optional<RegionSelectorView::SelectionMarks> RegionSelectorView::selectionMarks() const
{
    const std::optional<QRectF> selection = tracker_.selectionRect();
    if (!tracker_.didDrag() || !selection)
        return std::nullopt;
    const QRectF clear = RegionSelectionTracker::integral(*selection);
    // The frame (2 points, one outside) and the handles (10 points square, with their pen)
    // reach 7 points from the edges; antialiasing one more.
    constexpr int reach = 8;
    const QRect edges = clear.toAlignedRect();
    const QRect label
        = sizeLabelBox(clear, sizeLabelText(clear, devicePixelRatioF())).toAlignedRect().adjusted(-2, -2, 2, 2);
    SelectionMarks marks;
    marks.marked = QRegion(edges.adjusted(-reach, -reach, reach, reach)).united(label);
    const QRect inner = edges.adjusted(reach, reach, -reach, -reach);
    marks.open = inner.isValid() && !inner.intersects(label) ? inner : QRect();
    return marks;
}

void RegionSelectorView::paintEvent(QPaintEvent*)
{
    pendingRepaint_ = QRegion();
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!background_.isNull())
        painter.drawImage(bounds, background_);
    painter.setRenderHint(QPainter::Antialiasing);

    const std::optional<QRectF> selection = tracker_.selectionRect();
    std::optional<QRectF> clear;
    enum class Mark { none, selection, window, display } mark = Mark::none;
    if (tracker_.didDrag() && selection) {
        clear = RegionSelectionTracker::integral(*selection);
        mark = Mark::selection;
    } else if (hoverWindow_) {
        clear = RegionSelectionTracker::integral(hoverWindow_->rect);
        mark = Mark::window;
    } else if (singleClickBehavior_ != RegionSingleClickBehavior::windowOrCancel) {
        clear = bounds;
        mark = Mark::display;
    }

    // The dimming everywhere but the chosen part.
    QRegion dimmed(rect());
    if (clear)
        dimmed -= QRegion(clear->toAlignedRect());
    painter.save();
    painter.setClipRegion(dimmed);
    painter.fillRect(bounds, black(0.42));
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    switch (mark) {
    case Mark::selection:
    case Mark::window:
        painter.setPen(QPen(accentColor_, 2));
        painter.drawRect(clear->adjusted(-1, -1, 1, 1));
        if (showsHandles_)
            drawHandles(painter, *clear);
        if (mark == Mark::selection)
            drawSizeLabel(painter, *clear);
        else
            drawWindowLabel(painter, *hoverWindow_);
        break;
    case Mark::display:
        // A 3-point accent frame along the display's edges.
        painter.setPen(QPen(accentColor_, 3));
        painter.drawRect(
            RegionSelectionTracker::integral(bounds.adjusted(3, 3, -3, -3)).adjusted(-1.5, -1.5, 1.5, 1.5));
        break;
    case Mark::none:
        break;
    }
    if (!tracker_.didDrag())
        drawHintBox(painter);
}

void RegionSelectorView::drawHandles(QPainter& painter, const QRectF& r) const
{
    const QPointF centres[]
        = { r.topLeft(), QPointF(r.center().x(), r.top()), r.topRight(), QPointF(r.right(), r.center().y()),
              r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y()) };
    painter.setBrush(Qt::white);
    painter.setPen(QPen(accentColor_, 1.5));
    for (const QPointF& c : centres)
        painter.drawRoundedRect(QRectF(c.x() - 5, c.y() - 5, 10, 10), 2, 2);
}

QString RegionSelectorView::sizeLabelText(const QRectF& r, qreal scale)
{
    // The label counts pixels.
    const int w = std::max(int(std::round(scale * r.width())), 1);
    const int h = std::max(int(std::round(scale * r.height())), 1);
    return QStringLiteral("%1 \u00D7 %2").arg(w).arg(h);
}

QRectF RegionSelectorView::sizeLabelBox(const QRectF& r, const QString& text) const
{
    const QFontMetricsF metrics(labelFontOf(13, QFont::DemiBold, true));
    const QSizeF size(metrics.horizontalAdvance(text) + 14, metrics.height() + 7);
    const QRectF bounds = rect();

    // Above the rectangle; below it when there is no room above.
    qreal x = r.left();
    qreal y = r.top() - 8 - size.height();
    if (y < bounds.top() + 8)
        y = r.bottom() + 8;
    x = std::max(std::min(x, bounds.right() - size.width() - 8), bounds.left() + 8);
    y = std::max(std::min(y, bounds.bottom() - size.height() - 8), bounds.top() + 8);
    return QRectF(QPointF(x, y), size);
}

void RegionSelectorView::drawSizeLabel(QPainter& painter, const QRectF& r) const
{
    const QString text = sizeLabelText(r, devicePixelRatioF());
    const QFont labelFont = labelFontOf(13, QFont::DemiBold, true);
    const QRectF box = sizeLabelBox(r, text);

    drawLabelBox(painter, box, 4, black(0.88), QPen(accentColor_, 1));
    painter.setFont(labelFont);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(7, 3.5, -7, -3.5), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void RegionSelectorView::drawWindowLabel(QPainter& painter, const WindowEntry& entry) const
{
    // Another program's name: drawn as plain text, whatever it contains.
    const QString text = entry.ownerName + QStringLiteral("  \u00B7  ")
        + QStringLiteral("%1 \u00D7 %2").arg(int(entry.rect.width())).arg(int(entry.rect.height()));
    const QFont labelFont = labelFontOf(13, QFont::DemiBold);
    const QFontMetricsF metrics(labelFont);
    const bool hasIcon = !entry.icon.isNull();
    const qreal iconSize = hasIcon ? 18 : 0;
    const qreal gap = hasIcon ? 6 : 0;
    const QSizeF size(metrics.horizontalAdvance(text) + gap + iconSize + 16, std::max(metrics.height(), iconSize) + 8);
    const QRectF bounds = rect();

    // Above the window's top edge; inside it when there is no room above.
    qreal y = entry.rect.top() - 8 - size.height();
    if (y < bounds.top())
        y = entry.rect.top() + 6;
    const qreal x = std::max(std::min(entry.rect.left(), bounds.right() - size.width() - 8), bounds.left() + 8);
    const QRectF box(QPointF(x, y), size);

    drawLabelBox(painter, box, 6, black(0.88), QPen(accentColor_, 1));
    qreal textX = box.left() + 8;
    if (hasIcon) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(box.left() + 8, box.center().y() - 9, 18, 18), entry.icon);
        textX += iconSize + gap;
    }
    painter.setFont(labelFont);
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(textX, box.top(), box.right() - textX, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void RegionSelectorView::drawHintBox(QPainter& painter) const
{
    const QFont hintFont = labelFontOf(13, QFont::Medium);
    const QFontMetricsF metrics(hintFont);
    const qreal lineHeight = metrics.height();
    const qreal width
        = std::max(metrics.horizontalAdvance(hintText_.line1), metrics.horizontalAdvance(hintText_.line2)) + 32;
    const qreal height = 2 * lineHeight + 4 + 20;
    // 60 points below the display's top edge, centred.
    const QRectF box((this->width() - width) / 2, 60, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.72));
    painter.drawRoundedRect(box, 10, 10);
    painter.setFont(hintFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    painter.drawText(QRectF(box.left(), box.top() + 10, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
        hintText_.line1);
    painter.drawText(QRectF(box.left(), box.top() + 10 + lineHeight + 4, box.width(), lineHeight),
        Qt::AlignHCenter | Qt::AlignVCenter, hintText_.line2);
}
