#include "Overview/ThumbnailOverlayView.h"

#include "Slides/SlideDeckLoader.h"
#include "Thumbnails/ThumbnailOverlaySettingsProviding.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>
#include <QuorlinCore/ViewKit/ThinScrollView.h>
#include <QuorlinCore/ViewKit/VisualEffectView.h>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

QColor white(qreal alpha)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont titleFont()
{
    QFont font = SystemFont::ofSize(18, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

QFont hintFont()
{
    return SystemFont::ofSize(12);
}

QFont keyFont()
{
    QFont font = SystemFont::ofSize(11, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
}

QString horizontalBarStyleSheet(const QColor& knob)
{
    return QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; border: none; }"
        "QScrollBar::handle:horizontal { background: rgba(%2, %3, %4, %5); border-radius: 1.5px;"
        " margin: 1.5px 1px; min-width: 16px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; background: none; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
        .arg(ThinScrollView::scrollerWidth)
        .arg(knob.red())
        .arg(knob.green())
        .arg(knob.blue())
        .arg(knob.alpha());
}

} // namespace

ThumbnailOverlayView::ThumbnailOverlayView(ThumbnailOverlaySettingsProviding& settings, const QMargins& contentInsets,
    std::function<void(int)> onPick, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , insets_(contentInsets)
    , onPick_(std::move(onPick))
    , onClose_(std::move(onClose))
    , layoutMode_(storedLayoutMode())
    , scroll_(new QScrollArea(this))
    , cardArea_(new ThumbnailOverlayCardArea)
{
    setObjectName(QStringLiteral("thumbnailOverlayView"));
    setAttribute(Qt::WA_TranslucentBackground);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QColor knob(255, 255, 255, int(255 * 0.55 * 0.55));
    scroll_->verticalScrollBar()->setStyleSheet(ThinScrollView::scrollBarStyleSheet(knob));
    scroll_->horizontalScrollBar()->setStyleSheet(horizontalBarStyleSheet(knob));
    scroll_->setWidget(cardArea_);

    cardArea_->imageForPage = [this](int index) { return slideImage(index); };
    cardArea_->onCardClicked = [this](int position) {
        const Card card = cardArea_->cards().value(position);
        if (card.kind == ThumbnailOverlayCardArea::CardKind::slide) {
            if (onPick_)
                onPick_(card.index);
        } else {
            addPage();
        }
    };
    cardArea_->onBackgroundClicked = [this] {
        if (onClose_)
            onClose_();
    };
    settings_.thumbnailOverlayStateDidChange(this, [this] { scheduleRefresh(); });
    if (SlideDeckLoader* deck = settings_.slideDeckLoader()) {
        connect(deck, &SlideDeckLoader::objectWillChange, this, &ThumbnailOverlayView::scheduleRefresh);
        connect(deck, &SlideDeckLoader::pageImageReady, cardArea_, qOverload<>(&QWidget::update));
    }
    refresh();
}

QString ThumbnailOverlayView::rawValue(LayoutMode mode)
{
    return mode == LayoutMode::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

ThumbnailOverlayView::LayoutMode ThumbnailOverlayView::layoutModeFromRawValue(const QString& raw)
{
    return raw == QLatin1String("horizontal") ? LayoutMode::horizontal : LayoutMode::vertical;
}

ThumbnailOverlayView::LayoutMode ThumbnailOverlayView::storedLayoutMode()
{
    const QVariant stored = UserDefaults::standard().value(QString::fromLatin1(layoutModeKey));
    return layoutModeFromRawValue(stored.typeId() == QMetaType::QString ? stored.toString() : QString());
}

QString ThumbnailOverlayView::segmentTitle(LayoutMode mode)
{
    return mode == LayoutMode::horizontal ? L::t(QStringLiteral("가로"), QStringLiteral("Horizontal"))
                                          : L::t(QStringLiteral("세로"), QStringLiteral("Vertical"));
}

void ThumbnailOverlayView::setLayoutMode(LayoutMode mode)
{
    UserDefaults::standard().setValue(QString::fromLatin1(layoutModeKey), rawValue(mode));
    if (layoutMode_ == mode)
        return;
    layoutMode_ = mode;
    refresh();
    update();
}

bool ThumbnailOverlayView::isDeckMode() const
{
    const SlideDeckLoader* deck = settings_.slideDeckLoader();
    return settings_.isSlideDeckTheme() && deck && deck->pageCount() > 0;
}

QString ThumbnailOverlayView::headerTitle() const
{
    if (isDeckMode()) {
        if (const std::optional<QString> name = settings_.slideDeckLoader()->displayName(); name && !name->isEmpty())
            return *name;
    }
    return L::t(QStringLiteral("슬라이드"), QStringLiteral("Slides"));
}

QList<ThumbnailOverlayView::Card> ThumbnailOverlayView::cards() const
{
    using Kind = ThumbnailOverlayCardArea::CardKind;
    const int count = std::max(settings_.blackboardPageCount(), 0);
    if (count == 0)
        return { Card { Kind::empty, -1, false } };
    const int current = settings_.blackboardPageIndex();
    QList<Card> cards;
    cards.reserve(count + 1);
    for (int index = 0; index < count; ++index)
        cards.append(Card { Kind::slide, index, index == current });
    if (!isDeckMode())
        cards.append(Card { Kind::addPage, count, false });
    return cards;
}

void ThumbnailOverlayView::addPage()
{
    const int count = std::max(settings_.blackboardPageCount(), 0);
    settings_.setBlackboardPageCount(count + 1);
    if (onPick_)
        onPick_(count);
}

QImage ThumbnailOverlayView::slideImage(int index) const
{
    if (!isDeckMode())
        return {};
    return settings_.slideDeckLoader()->image(index, thumbnailTargetSize).value_or(QImage());
}

void ThumbnailOverlayView::scheduleRefresh()
{
    // Announcements come before the change: read the state on a later turn.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refresh();
        update();
    });
}

qreal ThumbnailOverlayView::headerHeight() const
{
    const qreal text = QFontMetricsF(titleFont()).height() + 2 + QFontMetricsF(hintFont()).height();
    return std::max(text, closeButtonSize);
}

QRectF ThumbnailOverlayView::headerRect() const
{
    const qreal block = std::min<qreal>(width(), ThumbnailOverlayCardArea::contentMaxWidth);
    const qreal left = (width() - block) / 2 + ThumbnailOverlayCardArea::horizontalPadding;
    return QRectF(left, insets_.top(), std::max<qreal>(0, block - 2 * ThumbnailOverlayCardArea::horizontalPadding),
        headerHeight());
}

QRectF ThumbnailOverlayView::closeButtonRect() const
{
    const QRectF header = headerRect();
    return QRectF(header.right() - closeButtonSize, header.top(), closeButtonSize, closeButtonSize);
}

QRectF ThumbnailOverlayView::pickerSegmentRect(LayoutMode mode) const
{
    const QRectF close = closeButtonRect();
    const QRectF picker(close.left() - 12 - pickerWidth, close.top() + 4, pickerWidth, closeButtonSize - 8);
    const qreal half = pickerWidth / 2;
    return mode == LayoutMode::vertical ? QRectF(picker.left(), picker.top(), half, picker.height())
                                        : QRectF(picker.left() + half, picker.top(), half, picker.height());
}

void ThumbnailOverlayView::refresh()
{
    const qreal top = insets_.top() + headerHeight() + headerBottomSpacing;
    scroll_->setGeometry(0, int(top), width(), std::max(0, height() - int(top)));
    const bool row = layoutMode_ == LayoutMode::horizontal;
    scroll_->setHorizontalScrollBarPolicy(row ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(row ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The scroll area spans the view's width (its viewport follows only once it is laid out).
    cardArea_->setCards(cards(), layoutMode_, width(), std::max(0, height() - int(top)), insets_.bottom());
}

void ThumbnailOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ThumbnailOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dark material of a heads-up panel, dimmed further (no blur on this desktop).
    painter.fillRect(rect(), VisualEffectView::fillColor(VisualEffectView::Material::hudWindow));
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.7)));

    const QRectF header = headerRect();
    const QRectF picker = pickerSegmentRect(LayoutMode::vertical).united(pickerSegmentRect(LayoutMode::horizontal));
    const qreal textRight = picker.left() - 12;
    const QFontMetricsF titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    const QRectF titleRect(
        header.left(), header.top(), std::max<qreal>(0, textRight - header.left()), titleMetrics.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(headerTitle(), Qt::ElideMiddle, titleRect.width()));

    // "Click to jump · ESC to close", the key in a monospaced face.
    const QStringList hint { L::t(QStringLiteral("클릭해서 이동 ·"), QStringLiteral("Click to jump ·")),
        QStringLiteral("ESC"), L::t(QStringLiteral("로 닫기"), QStringLiteral("to close")) };
    qreal x = header.left();
    const qreal hintTop = titleRect.bottom() + 2;
    const qreal hintHeight = QFontMetricsF(hintFont()).height();
    painter.setPen(white(0.55));
    for (qsizetype i = 0; i < hint.size(); ++i) {
        const QFont font = i == 1 ? keyFont() : hintFont();
        const qreal width = QFontMetricsF(font).horizontalAdvance(hint[i]);
        painter.setFont(font);
        painter.drawText(QRectF(x, hintTop, width + 1, hintHeight), Qt::AlignLeft | Qt::AlignVCenter, hint[i]);
        x += width + 6;
    }

    // The segmented picker.
    painter.setPen(QPen(white(0.12), 1));
    painter.setBrush(white(0.06));
    painter.drawRoundedRect(picker.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setFont(SystemFont::ofSize(12, QFont::Medium));
    for (LayoutMode mode : { LayoutMode::vertical, LayoutMode::horizontal }) {
        const QRectF segment = pickerSegmentRect(mode);
        if (mode == layoutMode_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.22));
            painter.drawRoundedRect(segment.adjusted(2, 2, -2, -2), 4, 4);
        }
        painter.setPen(mode == layoutMode_ ? Qt::white : white(0.7));
        painter.drawText(segment, Qt::AlignCenter, segmentTitle(mode));
    }

    // The close button.
    const QRectF close = closeButtonRect();
    painter.setPen(QPen(white(0.08), 1));
    painter.setBrush(white(0.06));
    painter.drawRoundedRect(close.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const qreal symbol = SymbolIcon::sizeForFontSize(12);
    SymbolIcon::paint(painter, QStringLiteral("xmark"),
        QRectF(close.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)), Qt::white);
}

void ThumbnailOverlayView::mousePressEvent(QMouseEvent* event)
{
    pressedOnBackdrop_ = event->button() == Qt::LeftButton;
}

void ThumbnailOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedOnBackdrop_ || event->button() != Qt::LeftButton)
        return;
    pressedOnBackdrop_ = false;
    const QPointF point = event->position();
    for (LayoutMode mode : { LayoutMode::vertical, LayoutMode::horizontal }) {
        if (pickerSegmentRect(mode).contains(point)) {
            setLayoutMode(mode);
            return;
        }
    }
    // The close button and the backdrop both close; the title and hint are part of the backdrop.
    if (onClose_)
        onClose_();
}
