#include "CapturePanel/RecentDesignGridItem.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/HoverFade.h"
#include "CapturePanel/RecentDateText.h"
#include "CapturePanel/RecentDeleteButton.h"
#include "CapturePanel/RecentMiniActionButton.h"
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Modal/FolderReveal.h>

#include <QuorlinCaptureKit/Recents/RecentThumbnailLoader.h>
#include <QuorlinCaptureKit/Recents/RecentThumbnailRenderer.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 11;
constexpr int rowPadding = 5;
constexpr int rowHeight = 22;

} // namespace

RecentDesignGridItem::RecentDesignGridItem(const RecentCaptureItem& item, Actions actions, QWidget* parent)
    : QWidget(parent)
    , item_(item)
    , actions_(std::move(actions))
    , hoverFade_(new HoverFade(this, hoverAnimationSeconds))
{
    setObjectName(QStringLiteral("RecentDesignGridItem"));
    setFixedSize(cardWidth, cardHeight);
    setAttribute(Qt::WA_Hover);
    const QString path = item_.url.toLocalFile();
    const auto run = [this, path](std::function<void(const QString&)> RecentDesignGridItem::Actions::*member) {
        return [this, path, member] {
            if (actions_.*member)
                (actions_.*member)(path);
        };
    };
    if (item_.kind == RecentCaptureItem::Kind::image) {
        actionButtons_ << new RecentMiniActionButton(
            QStringLiteral("eye"), L::t(QStringLiteral("보기"), QStringLiteral("View")),
            [this] { openWithDefaultApplication(); }, this);
        actionButtons_ << new RecentMiniActionButton(
            QStringLiteral("pin"), L::t(QStringLiteral("핀"), QStringLiteral("Pin")), run(&Actions::pinImage), this);
    } else {
        actionButtons_ << new RecentMiniActionButton(QStringLiteral("scissors"),
            L::t(QStringLiteral("트림"), QStringLiteral("Trim")), run(&Actions::openTrim), this);
    }
    deleteButton_ = new RecentDeleteButton(run(&Actions::deleteItem), this);
    deleteButton_->hide();
    connect(deleteButton_, &RecentDeleteButton::deleteHoveringChanged, this, qOverload<>(&QWidget::update));

    // The trash button fades in and out with the hover, as the border changes its colour.
    connect(hoverFade_, &HoverFade::valueChanged, deleteButton_, &RecentDeleteButton::setFadeOpacity);
    connect(hoverFade_, &HoverFade::settled, this, [this](bool on) {
        if (!on)
            deleteButton_->hide();
    });

    CapturePanelHoverCard::attach(this, recentTitle(),
        L::t(QStringLiteral("클릭하면 파일을 열고, 호버 삭제 버튼이나 아래 버튼/우클릭 메뉴로 후속 작업을 실행합니다."),
            QStringLiteral("Click to open the file, or use the hover delete button, quick buttons, or context menu "
                           "for follow-up actions.")));
    layOutChildren();
}

RecentDesignGridItem::~RecentDesignGridItem() = default;

bool RecentDesignGridItem::isDeleteHovering() const
{
    return deleteButton_->isDeleteHovering();
}

QString RecentDesignGridItem::recentTitle() const
{
    switch (item_.kind) {
    case RecentCaptureItem::Kind::image:
        return L::t(QStringLiteral("최근 캡처"), QStringLiteral("Recent Capture"));
    case RecentCaptureItem::Kind::video:
        return L::t(QStringLiteral("최근 녹화"), QStringLiteral("Recent Recording"));
    case RecentCaptureItem::Kind::audio:
        return L::t(QStringLiteral("최근 음성 녹음"), QStringLiteral("Recent Voice Recording"));
    }
    return QString();
}

QString RecentDesignGridItem::dateText() const
{
    return RecentDateText::relative(item_.date);
}

void RecentDesignGridItem::loadThumbnail()
{
    if (thumbnailRequested_)
        return;
    thumbnailRequested_ = true;
    RecentThumbnailLoader::shared().load(item_.url, item_.kind, RecentThumbnailRenderer::tileSize, devicePixelRatioF(),
        this, [this](const QUrl& url, std::optional<QImage> image) {
            if (url != item_.url)
                return;
            if (image)
                image_ = std::move(image);
            update();
            emit thumbnailFinished();
        });
}

void RecentDesignGridItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadThumbnail();
}

void RecentDesignGridItem::setHovering(bool hovering)
{
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    if (hovering) {
        deleteButton_->show();
        deleteButton_->raise();
    }
    hoverFade_->setTarget(hovering);
    update();
}

QColor RecentDesignGridItem::borderColour() const
{
    return HoverFade::mix(CapturePanelDesign::line(), QColor::fromRgbF(0.227f, 0.271f, 0.329f), hoverFade_->value());
}

void RecentDesignGridItem::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void RecentDesignGridItem::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void RecentDesignGridItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        CapturePanelHoverCard::hide();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RecentDesignGridItem::tap()
{
    const QString path = item_.url.toLocalFile();
    if (item_.kind == RecentCaptureItem::Kind::image) {
        if (actions_.openImageEditor)
            actions_.openImageEditor(path);
    } else if (actions_.openTrim) {
        actions_.openTrim(path);
    }
}

void RecentDesignGridItem::openWithDefaultApplication() const
{
    DesktopService::shared().openUrl(item_.url);
}

void RecentDesignGridItem::revealInFolder() const
{
    FolderReveal::reveal(item_.url.toLocalFile());
}

std::unique_ptr<QMenu> RecentDesignGridItem::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("RecentItemMenu"));
    const QString path = item_.url.toLocalFile();
    QPointer<RecentDesignGridItem> self(this);
    const auto add = [&](const QString& ko, const QString& en, std::function<void()> action) {
        QAction* entry = menu->addAction(L::t(ko, en));
        QObject::connect(entry, &QAction::triggered, menu.get(), [self, action] {
            if (self)
                action();
        });
        return entry;
    };
    const auto trim = [this, path] {
        if (actions_.openTrim)
            actions_.openTrim(path);
    };
    const auto open = [this] { openWithDefaultApplication(); };
    const bool image = item_.kind == RecentCaptureItem::Kind::image;
    if (image)
        add(QStringLiteral("열기"), QStringLiteral("Open"), open);
    else
        add(QStringLiteral("트림"), QStringLiteral("Trim"), trim);
    add(QStringLiteral("폴더에서 보기"), QStringLiteral("Show in Folder"), [this] { revealInFolder(); });
    menu->addSeparator();
    switch (item_.kind) {
    case RecentCaptureItem::Kind::image:
        add(QStringLiteral("텍스트 추출 (OCR)"), QStringLiteral("Extract Text (OCR)"), [this, path] {
            if (actions_.runOCR)
                actions_.runOCR(path);
        });
        add(QStringLiteral("화면에 핀"), QStringLiteral("Pin to Screen"), [this, path] {
            if (actions_.pinImage)
                actions_.pinImage(path);
        });
        break;
    case RecentCaptureItem::Kind::video:
        add(QStringLiteral("트림 / GIF로 내보내기..."), QStringLiteral("Trim / Export GIF..."), trim);
        break;
    case RecentCaptureItem::Kind::audio:
        add(QStringLiteral("음성 트림 편집..."), QStringLiteral("Trim Voice Recording..."), trim);
        add(QStringLiteral("재생"), QStringLiteral("Play"), open);
        break;
    }
    menu->addSeparator();
    QAction* trash = add(QStringLiteral("휴지통으로 이동"), QStringLiteral("Move to Trash"), [this, path] {
        if (actions_.deleteItem)
            actions_.deleteItem(path);
    });
    trash->setObjectName(QStringLiteral("RecentItemMenuTrash"));
    return menu;
}

void RecentDesignGridItem::contextMenuEvent(QContextMenuEvent* event)
{
    CapturePanelHoverCard::hide();
    std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

void RecentDesignGridItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutChildren();
}

void RecentDesignGridItem::layOutChildren()
{
    const int top = thumbnailHeight + 1 + rowPadding;
    const int inner = width() - 2 * rowPadding;
    if (actionButtons_.size() == 2) {
        const int half = (inner - 4) / 2;
        actionButtons_[0]->setGeometry(rowPadding, top, half, rowHeight);
        actionButtons_[1]->setGeometry(rowPadding + half + 4, top, inner - half - 4, rowHeight);
    } else if (!actionButtons_.isEmpty()) {
        actionButtons_[0]->setGeometry(rowPadding, top, inner, rowHeight);
    }
    // Centred 20 points from the picture's top and right edges.
    deleteButton_->move(width() - 20 - RecentDeleteButton::side / 2, 20 - RecentDeleteButton::side / 2);
}

void RecentDesignGridItem::paintArtwork(QPainter& painter, const QRectF& area) const
{
    if (image_) {
        painter.drawImage(area, *image_);
        return;
    }
    switch (item_.kind) {
    case RecentCaptureItem::Kind::video:
    case RecentCaptureItem::Kind::audio: {
        const bool video = item_.kind == RecentCaptureItem::Kind::video;
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(
            0, video ? QColor::fromRgbF(0.102f, 0.125f, 0.188f) : QColor::fromRgbF(0.094f, 0.118f, 0.149f));
        gradient.setColorAt(
            1, video ? QColor::fromRgbF(0.055f, 0.086f, 0.125f) : QColor::fromRgbF(0.043f, 0.063f, 0.09f));
        painter.fillRect(area, gradient);
        break;
    }
    case RecentCaptureItem::Kind::image: {
        painter.fillRect(area, QColor::fromRgbF(0.039f, 0.051f, 0.071f));
        const int side = SymbolIcon::sizeForFontSize(15);
        SymbolIcon::paint(painter, QStringLiteral("photo"),
            QRectF(area.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)),
            CapturePanelDesign::textMute());
        break;
    }
    }
}

void RecentDesignGridItem::paintBadge(QPainter& painter, const QRectF& area) const
{
    if (item_.kind == RecentCaptureItem::Kind::image)
        return;
    const bool video = item_.kind == RecentCaptureItem::Kind::video;
    const QRectF circle(area.center() - QPointF(15, 15), QSizeF(30, 30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, qRound((video ? 0.18 : 0.16) * 255)));
    painter.drawEllipse(circle);
    const int glyph = SymbolIcon::sizeForFontSize(video ? 11 : 12);
    SymbolIcon::paint(painter, video ? QStringLiteral("play.fill") : QStringLiteral("waveform"),
        QRectF(circle.center() - QPointF(glyph / 2.0, glyph / 2.0), QSizeF(glyph, glyph)), Qt::white);
}

void RecentDesignGridItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(bounds, cornerRadius, cornerRadius);

    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(rect(), CapturePanelDesign::panel2());
    const QRectF area(0, 0, width(), thumbnailHeight);
    paintArtwork(painter, area);
    paintBadge(painter, area);
    painter.fillRect(QRectF(0, thumbnailHeight, width(), 1), CapturePanelDesign::lineSoft());

    const QRectF dateLine(4, thumbnailHeight + 1 + 2 * rowPadding + rowHeight, width() - 8,
        height() - (thumbnailHeight + 1 + 2 * rowPadding + rowHeight) - 6);
    painter.setFont(CapturePanelDesign::font(9.5));
    painter.setPen(CapturePanelDesign::textMute());
    painter.drawText(dateLine, Qt::AlignCenter,
        painter.fontMetrics().elidedText(dateText(), Qt::ElideRight, qRound(dateLine.width())));
    painter.restore();

    painter.setPen(QPen(borderColour(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}
