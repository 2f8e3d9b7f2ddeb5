#include "SlidePanel/SlidePanelThumbnailCard.h"

#include "SlidePanel/SlidePanelTooltip.h"
#include "Slides/SlideDeckLoader.h"
#include "Thumbnails/SlideThumbnailRenderSettingsProviding.h"
#include "Thumbnails/SlideThumbnailRenderer.h"

#include <QuorlinCore/Design/LectureChromeColors.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Localization/L.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

QString deletePageText()
{
    return L::t(QStringLiteral("페이지 삭제"), QStringLiteral("Delete Page"));
}

// The round trash button in the card's top-right corner.
class SlidePanelDeleteButton : public QAbstractButton {
public:
    SlidePanelDeleteButton(LectureChromeTheme theme, QWidget* parent)
        : QAbstractButton(parent)
        , theme_(theme)
    {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(deletePageText());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool dark = theme_ == LectureChromeTheme::dark;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, dark ? 0.08f : 0.18f), 1));
        painter.setBrush(QColor::fromRgbF(0, 0, 0, dark ? 0.72f : 0.62f));
        painter.drawEllipse(circle);
        const int symbol = SymbolIcon::sizeForFontSize(10);
        SymbolIcon::paint(painter, QStringLiteral("trash"),
            QRectF(rect().center().x() + 0.5 - symbol / 2.0, rect().center().y() + 0.5 - symbol / 2.0, symbol, symbol),
            QColor::fromRgbF(1, 1, 1, 0.92f));
    }

private:
    LectureChromeTheme theme_;
};

constexpr qreal cornerRadius = 8;

} // namespace

SlidePanelThumbnailCard::SlidePanelThumbnailCard(const SlideThumbnailRenderSettingsProviding& settings,
    LectureChromeTheme chromeTheme, int index, bool isCurrent, std::function<void()> onTap, bool canDelete,
    std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , chromeTheme_(chromeTheme)
    , index_(index)
    , isCurrent_(isCurrent)
    , onTap_(std::move(onTap))
    , canDelete_(canDelete)
    , onDelete_(std::move(onDelete))
    , deleteButton_(new SlidePanelDeleteButton(chromeTheme, this))
{
    setAttribute(Qt::WA_Hover);
    deleteButton_->hide();
    connect(static_cast<QAbstractButton*>(deleteButton_), &QAbstractButton::clicked, this, [this] {
        if (onDelete_)
            onDelete_();
    });
    slidePanelTooltip(deleteButton_, deletePageText());
    if (SlideDeckLoader* loader = settings_.slideDeckLoader()) {
        connect(loader, &SlideDeckLoader::pageImageReady, this, [this](int page) {
            if (page == index_) {
                cachedSignature_.clear();
                update();
            }
        });
    }
    if (BlackboardPagesStore* pages = settings_.blackboardPagesStore())
        connect(pages, &BlackboardPagesStore::pagesChanged, this, qOverload<>(&QWidget::update));
}

QString SlidePanelThumbnailCard::pageLabel(int index)
{
    return QString::asprintf("%02d", index + 1);
}

QColor SlidePanelThumbnailCard::baseColor(int index, qreal saturation, qreal brightness)
{
    // Reduced first, so that no index overflows; a negative index steps backwards round the wheel.
    const int step = ((index % 12) + 12) % 12;
    return QColor::fromHsvF(float(step * 30 / 360.0), float(saturation), float(brightness), 1.0f);
}

bool SlidePanelThumbnailCard::isSlideDeckMode() const
{
    const SlideDeckLoader* loader = settings_.slideDeckLoader();
    return settings_.lectureTheme() == LectureTheme::slideDeck && loader && loader->pageCount() > 0;
}

bool SlidePanelThumbnailCard::usesFallbackGradient() const
{
    if (isSlideDeckMode())
        return false;
    const BlackboardPagesStore* pages = settings_.blackboardPagesStore();
    return !pages || pages->snapshot(index_).items.isEmpty();
}

QString SlidePanelThumbnailCard::deckSignature() const
{
    const SlideDeckLoader* loader = settings_.slideDeckLoader();
    const auto url = loader ? loader->sourceURL() : std::nullopt;
    return (url ? url->toString() : QStringLiteral("_")) + QStringLiteral("#")
        + QString::number(loader ? loader->pageCount() : 0) + QStringLiteral("@") + QString::number(index_);
}

QImage SlidePanelThumbnailCard::thumbnail()
{
    const QString signature
        = deckSignature() + QStringLiteral("|") + SlideThumbnailRenderer::renderSignature(settings_, index_);
    if (signature != cachedSignature_) {
        cachedImage_ = SlideThumbnailRenderer::render(settings_, index_, QSize(renderWidth, renderHeight));
        cachedSignature_ = signature;
    }
    return cachedImage_;
}

QMenu* SlidePanelThumbnailCard::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (canDelete_) {
        QAction* action = menu->addAction(deletePageText());
        connect(action, &QAction::triggered, this, [this] {
            if (onDelete_)
                onDelete_();
        });
    }
    return menu;
}

void SlidePanelThumbnailCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    const QColor accent = QuorlinPalette::thumbnailSelectionAccent();

    painter.save();
    painter.setClipPath(shape);
    if (usesFallbackGradient()) {
        QLinearGradient ground(bounds.topLeft(), bounds.bottomRight());
        ground.setColorAt(0, baseColor(index_, 0.35, 0.28));
        ground.setColorAt(1, baseColor(index_, 0.4, 0.18));
        painter.fillRect(bounds, ground);
    } else {
        painter.fillRect(bounds, Qt::black);
    }
    // The picture fitted to 16:9, as wide as the card allows, centred.
    QSizeF fitted(bounds.width(), bounds.width() * 9 / 16);
    if (fitted.height() > bounds.height())
        fitted = QSizeF(bounds.height() * 16 / 9, bounds.height());
    const QRectF picture(bounds.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(picture, thumbnail());

    // Page number.
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    const QString label = pageLabel(index_);
    const QFontMetricsF metrics(font);
    const QRectF labelRect(6, 6, metrics.horizontalAdvance(label) + 12, metrics.height() + 4);
    QPainterPath labelShape;
    labelShape.addRoundedRect(labelRect, 4, 4);
    painter.fillPath(labelShape, QColor::fromRgbF(0, 0, 0, 0.55f));
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.95f));
    painter.drawText(labelRect, Qt::AlignCenter, label);

    // Border.
    if (isCurrent_) {
        painter.strokePath(shape, QPen(accent, 4));
        QPainterPath inner;
        inner.addRoundedRect(bounds.adjusted(2, 2, -2, -2), cornerRadius - 2, cornerRadius - 2);
        painter.strokePath(inner, QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 1));
    } else {
        const LectureChromeColors colors = LectureChromeColors::resolve(chromeTheme_);
        QPainterPath border;
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.strokePath(border, QPen(hovering_ ? colors.selectedStroke : colors.stroke, 1));
    }
    painter.restore();
}

void SlidePanelThumbnailCard::setHovering(bool hovering)
{
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    deleteButton_->setVisible(canDelete_ && hovering_);
    update();
}

void SlidePanelThumbnailCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void SlidePanelThumbnailCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void SlidePanelThumbnailCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    deleteButton_->move(width() - 6 - deleteButton_->width(), 6);
}

void SlidePanelThumbnailCard::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

void SlidePanelThumbnailCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!canDelete_)
        return;
    QMenu* menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
