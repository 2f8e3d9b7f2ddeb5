#include "Presentation/BottomChrome/ThumbnailStripView.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Presentation/PresentationPageModel.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipController.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Thumbnails/PresentationThumbnailPreview.h>

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

namespace CP = ChromePainting;

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

constexpr int previewInset = 6;

} // namespace

// Draws over the preview: its outline, the page badge and the card's outline.
class ThumbnailStripCard::Overlay : public QWidget {
public:
    explicit Overlay(ThumbnailStripCard* card)
        : QWidget(card)
        , card_(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PresentationChromePalette chrome { card_->settings_.lectureChromeTheme() };
        const bool selected = card_->isCurrent();
        const QColor accent = QuorlinPalette::thumbnailSelectionAccent();
        const QRectF preview(previewInset, previewInset, previewWidth, previewHeight);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(selected ? withAlpha(Qt::white, 0.88) : withAlpha(chrome.line(), 0.7), 1));
        painter.drawRoundedRect(preview.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        const QFont badgeFont = CP::systemFont(10, QFont::Bold, true);
        const QString badge = card_->badge();
        const qreal textWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge);
        const QRectF badgeRect(8, 8, 7 + textWidth + 7, 4 + QFontMetricsF(badgeFont).height() + 4);
        CP::roundedRect(painter, badgeRect, 5, withAlpha(QColor::fromRgbF(0.3f, 0.36f, 0.39f), selected ? 0.96 : 0.82));
        CP::text(painter, badgeRect, badge, badgeFont, Qt::white);

        const qreal stroke = selected ? 3 : 1;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(selected ? accent : chrome.line(), stroke));
        painter.drawRoundedRect(QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 11, 11);
    }

private:
    ThumbnailStripCard* card_;
};

ThumbnailStripCard::ThumbnailStripCard(AppSettings& settings, int index, QWidget* parent)
    : QAbstractButton(parent)
    , settings_(settings)
    , index_(index)
{
    setObjectName(QStringLiteral("thumbnail.%1").arg(index + 1));
    setFixedSize(cardWidth, cardHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    preview_ = new PresentationThumbnailPreview(settings, &settings, index, QSize(previewWidth, previewHeight), this);
    preview_->setGeometry(previewInset, previewInset, previewWidth, previewHeight);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, previewWidth, previewHeight), 8, 8);
    preview_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_ = new Overlay(this);
    overlay_->setGeometry(rect());
    overlay_->raise();
    refresh();
}

bool ThumbnailStripCard::isCurrent() const
{
    return index_ == PresentationPageModel::shownIndex(settings_);
}

QString ThumbnailStripCard::badgeText(int index, int pageCount)
{
    if (pageCount == 0)
        return QStringLiteral("--");
    return QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QString ThumbnailStripCard::tooltipText(int index, int pageCount)
{
    if (pageCount == 0)
        return L::t(QStringLiteral("슬라이드 없음"), QStringLiteral("No slides"));
    const QString number = QString::number(index + 1);
    return L::t(number + QStringLiteral(" 페이지로 이동"), QStringLiteral("Go to page ") + number);
}

QString ThumbnailStripCard::badge() const
{
    return badgeText(index_, PresentationPageModel::pageCount(settings_));
}

QString ThumbnailStripCard::tooltip() const
{
    return tooltipText(index_, PresentationPageModel::pageCount(settings_));
}

void ThumbnailStripCard::refresh()
{
    setEnabled(
        !(settings_.lectureTheme() == LectureTheme::slideDeck && PresentationPageModel::pageCount(settings_) == 0));
    update();
    overlay_->update();
}

void ThumbnailStripCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const bool selected = isCurrent();
    const QColor fill = selected ? withAlpha(QuorlinPalette::thumbnailSelectionAccent(), chrome.isDark() ? 0.14 : 0.1)
                                 : chrome.thumbnailFill();
    CP::roundedRect(painter, QRectF(rect()), 11, fill);
    // The preview's backing, seen around a page of another shape.
    const QRectF preview(previewInset, previewInset, previewWidth, previewHeight);
    CP::roundedRect(painter, preview, 8, chrome.isDark() ? withAlpha(Qt::black, 0.22) : withAlpha(Qt::white, 0.92));
}

void ThumbnailStripCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    const QRectF global(mapToGlobal(QPoint(0, 0)), QSizeF(size()));
    QuorlinTooltipController::shared().show(
        tooltip(), ScreenCoordinates::fromQt(global), QuorlinTooltipPlacement::above, screen());
}

void ThumbnailStripCard::leaveEvent(QEvent* event)
{
    QuorlinTooltipController::shared().orderOut();
    QAbstractButton::leaveEvent(event);
}

ThumbnailStripView::ThumbnailStripView(AppSettings& settings, std::function<void(int)> goToPage, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , goToPage_(std::move(goToPage))
{
    setObjectName(QStringLiteral("presentationThumbnailStrip"));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&settings_, &AppSettings::objectWillChange, this, &ThumbnailStripView::scheduleRefresh);
    layOutCards();
}

int ThumbnailStripView::cardCount() const
{
    return std::max(PresentationPageModel::pageCount(settings_), 1);
}

int ThumbnailStripView::contentWidth() const
{
    const int count = cardCount();
    return 2 * sidePadding + count * ThumbnailStripCard::cardWidth + (count - 1) * spacing;
}

QRect ThumbnailStripView::cardRect(int index) const
{
    return QRect(sidePadding + index * (ThumbnailStripCard::cardWidth + spacing) - offset_,
        (height() - ThumbnailStripCard::cardHeight) / 2, ThumbnailStripCard::cardWidth, ThumbnailStripCard::cardHeight);
}

void ThumbnailStripView::setScrollOffset(int offset)
{
    const int clamped = std::clamp(offset, 0, std::max(0, contentWidth() - width()));
    if (clamped == offset_)
        return;
    offset_ = clamped;
    layOutCards();
    update();
}

void ThumbnailStripView::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        offset_ = std::clamp(offset_, 0, std::max(0, contentWidth() - width()));
        layOutCards();
        for (ThumbnailStripCard* card : std::as_const(cards_))
            card->refresh();
        update();
    });
}

void ThumbnailStripView::layOutCards()
{
    const int count = cardCount();
    const int pitch = ThumbnailStripCard::cardWidth + spacing;
    int first = 0;
    int last = -1;
    if (width() > 0) {
        first = std::clamp((offset_ - sidePadding - ThumbnailStripCard::cardWidth) / pitch, 0, count - 1);
        last = std::clamp((offset_ + width() - sidePadding) / pitch, 0, count - 1);
    }
    bool changed = false;
    for (auto it = cards_.begin(); it != cards_.end();) {
        const QRect place = cardRect(it.key());
        if (it.key() < first || it.key() > last || it.key() >= count || !place.intersects(rect())) {
            delete it.value();
            it = cards_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        const QRect place = cardRect(index);
        if (!place.intersects(rect()))
            continue;
        ThumbnailStripCard* card = cards_.value(index);
        if (!card) {
            card = new ThumbnailStripCard(settings_, index, this);
            connect(card, &QAbstractButton::clicked, this, [this, index] {
                if (PresentationPageModel::pageCount(settings_) >= 1 && goToPage_)
                    goToPage_(index);
            });
            cards_.insert(index, card);
            card->show();
            changed = true;
        }
        card->move(place.topLeft());
    }
    if (changed)
        emit cardsChanged();
}

QPainterPath ThumbnailStripView::contentOutline() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    return path;
}

void ThumbnailStripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit contentOutlineChanged();
    offset_ = std::clamp(offset_, 0, std::max(0, contentWidth() - width()));
    layOutCards();
}

void ThumbnailStripView::wheelEvent(QWheelEvent* event)
{
    // Either wheel direction scrolls the row.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2;
    setScrollOffset(offset_ - delta);
    event->accept();
}

void ThumbnailStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, 16, 16);
    painter.fillPath(shape, chrome.panel());
    // The current card's glow, behind it: a tight ring and a wide one of the accent.
    const int shown = PresentationPageModel::shownIndex(settings_);
    if (cards_.contains(shown)) {
        painter.save();
        painter.setClipPath(shape);
        const QRectF card = cardRect(shown);
        const QColor accent = QuorlinPalette::thumbnailSelectionAccent();
        painter.setPen(Qt::NoPen);
        for (const auto& [radius, alpha] : { std::pair { 22.0, 0.52 }, std::pair { 9.0, 0.82 } }) {
            const int rings = 6;
            for (int ring = rings; ring >= 1; --ring) {
                const qreal grow = radius * ring / rings;
                painter.setBrush(withAlpha(accent, alpha / rings / 2));
                painter.drawRoundedRect(
                    card.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 11 + grow / 2, 11 + grow / 2);
            }
        }
        painter.restore();
    }
    painter.strokePath(shape, QPen(chrome.line(), 1));
}
