#include "Presentation/PresentationModeView.h"

#include "Drawing/DrawingView.h"
#include "Presentation/PresentationChromeContent.h"
#include "Presentation/PresentationCompactBar.h"
#include "Presentation/PresentationDrawingCanvas.h"
#include "Presentation/PresentationPageModel.h"
#include "Presentation/PresentationStageGeometry.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Chrome/PresentationLinkClickSurface.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Slides/SlideLoadingState.h>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace Geometry = PresentationStageGeometry;

namespace {

const QColor boardTop = QColor::fromRgbF(0.075f, 0.21f, 0.165f);
const QColor boardBottom = QColor::fromRgbF(0.045f, 0.125f, 0.105f);
const QColor whiteTop = QColor::fromRgbF(0.99f, 0.982f, 0.958f);
const QColor whiteBottom = QColor::fromRgbF(0.955f, 0.972f, 0.948f);

constexpr qreal workspaceSideInset = 240;
constexpr qreal workspaceTopSpace = 96;

} // namespace

PresentationModeView::PresentationModeView(QScreen* screen, AppSettings* settings, bool compactSlideShow,
    std::optional<PresentationChromeSlot> viewMode, Callbacks callbacks, QWidget* parent,
    CompactControlsVisibility::Clock clock)
    : QWidget(parent)
    , screen_(screen)
    , settings_(settings)
    , compact_(compactSlideShow)
    , viewMode_(viewMode)
    , callbacks_(std::move(callbacks))
{
    setObjectName(viewMode ? QStringLiteral("presentationChromeView.") + PresentationChromeSlots::rawValue(*viewMode)
                           : QStringLiteral("presentationModeView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    if (!viewMode_) {
        canvas_ = new PresentationDrawingCanvas(screen, settings, this);
        canvas_->installEventFilter(this);
        canvas_->drawingView()->installEventFilter(this);
        linkSurface_ = new PresentationLinkClickSurface(settings->slideDeckLoader(), 0, this);
        linkSurface_->hide();
    }
    if (compact_ && !viewMode_) {
        setMouseTracking(true);
        canvas_->setMouseTracking(true);
        controls_ = new CompactControlsVisibility(std::move(clock), this);
        PresentationCompactBar::Actions actions;
        actions.wake = [this] { wakeCompactControls(); };
        actions.goToPage = [this](int index) { goToPage(index); };
        actions.close = [this] {
            if (callbacks_.onClose)
                callbacks_.onClose();
        };
        bar_ = new PresentationCompactBar(settings, std::move(actions), this);
        bar_->installEventFilter(this);
        connect(controls_, &CompactControlsVisibility::visibleChanged, this,
            [this](bool visible) { bar_->setVisible(visible); });
        loadButton_ = new QPushButton(L::t(QStringLiteral("불러오기"), QStringLiteral("Load")), this);
        loadButton_->setObjectName(QStringLiteral("compactLoadButton"));
        loadButton_->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("square.and.arrow.down"), 14, Qt::white)));
        loadButton_->setFixedHeight(36);
        loadButton_->setCursor(Qt::PointingHandCursor);
        loadButton_->setStyleSheet(
            QStringLiteral("QPushButton { color: white; font-weight: 600; padding: 0 14px; border-radius: 18px;"
                           " background: rgba(255, 255, 255, 31); border: 1px solid rgba(255, 255, 255, 46); }"));
        connect(loadButton_, &QPushButton::clicked, this, [this] {
            if (callbacks_.onOpenDeck)
                callbacks_.onOpenDeck();
        });
    }

    if (settings) {
        connect(settings, &AppSettings::objectWillChange, this, &PresentationModeView::scheduleRefresh);
        if (SlideDeckLoader* loader = settings->slideDeckLoader()) {
            connect(loader, &SlideDeckLoader::objectWillChange, this, &PresentationModeView::scheduleRefresh);
            connect(loader, &SlideDeckLoader::pageImageReady, this, &PresentationModeView::scheduleRefresh);
        }
    }
    refresh();
}

PresentationModeView::~PresentationModeView()
{
    // Chrome bodies may still change settings while they are destroyed with this view: this view
    // must no longer hear of it.
    if (settings_) {
        disconnect(settings_, nullptr, this, nullptr);
        if (SlideDeckLoader* loader = settings_->slideDeckLoader())
            disconnect(loader, nullptr, this, nullptr);
    }
}

void PresentationModeView::setTargetScreen(QScreen* screen)
{
    screen_ = screen;
    layoutChildren();
    update();
}

int PresentationModeView::pageCount() const
{
    return settings_ ? PresentationPageModel::pageCount(*settings_) : 0;
}

int PresentationModeView::currentPage() const
{
    return settings_ ? PresentationPageModel::currentPage(*settings_) : 0;
}

void PresentationModeView::goToPage(int index)
{
    if (settings_)
        PresentationPageModel::goToPage(*settings_, index);
}

QRectF PresentationModeView::slideCardRect() const
{
    const bool overlayOpen = settings_ && settings_->blackboardOverlayOpen();
    const QRectF area
        = QRectF(rect()).adjusted(workspaceSideInset, workspaceTopSpace, -workspaceSideInset, overlayOpen ? -220 : -96);
    const QSizeF card = PresentationStageGeometry::slideCardSize(area.width());
    return QRectF(
        area.center().x() - card.width() / 2, area.center().y() - card.height() / 2, card.width(), card.height());
}

QRectF PresentationModeView::slideSurfaceRect() const
{
    if (compact_)
        return compactStageRect();
    const bool card = settings_ && settings_->lectureTheme() == LectureTheme::slideDeck;
    return card ? slideCardRect() : QRectF(rect());
}

QRectF PresentationModeView::compactStageRect() const
{
    return PresentationStageGeometry::compactStageRect(QRectF(rect()));
}

bool PresentationModeView::isLoadingDeck() const
{
    return settings_ && settings_->lectureTheme() == LectureTheme::slideDeck
        && SlideLoadingState::loadingDeckName(settings_->slideDeckLoader()).has_value();
}

bool PresentationModeView::drawsNothing() const
{
    return !compact_ && !viewMode_ && settings_ && settings_->lectureTheme() == LectureTheme::transparent
        && settings_->mousePassThroughEnabled();
}

void PresentationModeView::wakeCompactControls()
{
    if (controls_)
        controls_->wake();
}

void PresentationModeView::tapCompactStage()
{
    if (!settings_ || !compact_)
        return;
    if (settings_->drawTool() != DrawingTool::select)
        return;
    wakeCompactControls();
    const std::optional<int> target = PresentationStageGeometry::compactTapTarget(
        settings_->lectureTheme(), settings_->drawTool(), PresentationPageModel::shownIndex(*settings_), pageCount());
    if (target)
        goToPage(*target);
}

void PresentationModeView::setSlotContent(QWidget* content)
{
    if (!viewMode_ || slotContent_ == content)
        return;
    if (slotContent_)
        slotContent_->deleteLater();
    slotContent_ = content;
    if (!content)
        return;
    content->setParent(this);
    // The tool capsule sits at the top centre of its panel (its tray hangs below it), the right
    // capsule in the middle of its panel; the bottom panels' bodies fill theirs.
    auto* layout = qobject_cast<QHBoxLayout*>(this->layout());
    if (!layout) {
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    Qt::Alignment alignment;
    if (*viewMode_ == PresentationChromeSlot::toolCapsule)
        alignment = Qt::AlignHCenter | Qt::AlignTop;
    else if (*viewMode_ == PresentationChromeSlot::rightCapsule)
        alignment = Qt::AlignCenter;
    layout->addWidget(content, 0, alignment);
    content->show();
    update();
}

void PresentationModeView::scheduleRefresh()
{
    // Change signals fire before the change: redraw on the next turn, with the state after it.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void PresentationModeView::refresh()
{
    layoutChildren();
    update();
}

void PresentationModeView::layoutChildren()
{
    if (!settings_)
        return;
    const LectureTheme theme = settings_->lectureTheme();
    const DrawingTool tool = settings_->drawTool();
    const bool deckHasPages = settings_->slideDeckLoader() && settings_->slideDeckLoader()->pageCount() > 0;
    if (canvas_) {
        const bool takes = compact_ ? tool != DrawingTool::select : !settings_->mousePassThroughEnabled();
        canvas_->setGeometry(slideSurfaceRect().toAlignedRect());
        canvas_->setTakesPointerEvents(takes);
        // The ink of the deck being replaced does not show over its loading state.
        canvas_->setVisible(!drawsNothing() && !isLoadingDeck());
        canvas_->applyMode();
    }
    if (linkSurface_) {
        const bool shown = tool == DrawingTool::select && theme == LectureTheme::slideDeck && deckHasPages
            && !drawsNothing() && !(!compact_ && settings_->mousePassThroughEnabled());
        if (shown) {
            linkSurface_->setGeometry((compact_ ? compactStageRect() : slideCardRect()).toAlignedRect());
            linkSurface_->setPageIndex(PresentationPageModel::shownIndex(*settings_));
            linkSurface_->raise();
        }
        linkSurface_->setVisible(shown);
    }
    if (bar_) {
        bar_->refresh();
        bar_->adjustSize();
        const qreal dock
            = screen_ ? std::max(0, screen_->geometry().bottom() - screen_->availableGeometry().bottom()) : 0;
        const QSize size = bar_->sizeHint();
        bar_->setGeometry((width() - size.width()) / 2,
            int(height() - dock - PresentationStageGeometry::compactBarBottomMargin - size.height()), size.width(),
            size.height());
        bar_->raise();
    }
    if (loadButton_) {
        const bool empty = pageCount() < 1 && !isLoadingDeck();
        loadButton_->setVisible(empty);
        if (empty) {
            loadButton_->adjustSize();
            const QRectF stage = compactStageRect();
            loadButton_->move(int(stage.center().x() - loadButton_->width() / 2.0), int(stage.center().y() + 40));
        }
    }
}

void PresentationModeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    if (viewMode_ && callbacks_.onChromeContentSize
        && (*viewMode_ == PresentationChromeSlot::toolCapsule || *viewMode_ == PresentationChromeSlot::rightCapsule))
        callbacks_.onChromeContentSize(QSizeF(size()));
}

void PresentationModeView::mouseMoveEvent(QMouseEvent* event)
{
    wakeCompactControls();
    QWidget::mouseMoveEvent(event);
}

void PresentationModeView::mousePressEvent(QMouseEvent* event)
{
    pressedOnStage_ = compact_ && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void PresentationModeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedOnStage_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tapCompactStage();
    pressedOnStage_ = false;
    QWidget::mouseReleaseEvent(event);
}

bool PresentationModeView::eventFilter(QObject* watched, QEvent* event)
{
    // Any pointer movement over the compact show wakes its bar, also over the canvas and the bar.
    if (compact_ && (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove))
        wakeCompactControls();
    return QWidget::eventFilter(watched, event);
}

void PresentationModeView::renderTo(QPaintDevice* device)
{
    QPainter painter(device);
    if (viewMode_)
        paintSlot(painter);
    else if (compact_)
        paintCompact(painter);
    else
        paintFull(painter);
}

void PresentationModeView::paintEvent(QPaintEvent*)
{
    renderTo(this);
}

void PresentationModeView::paintDots(QPainter& painter, const QRectF& rect)
{
    // One 22-point cell with its dot at the origin, tiled from the rectangle's corner: the same
    // grid as a dot per cell, for a fraction of the cost.
    const bool dark = settings_ && settings_->lectureChromeTheme() == LectureChromeTheme::dark;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (dotTile_.isNull() || dotTileDark_ != dark || dotTile_.devicePixelRatio() != ratio) {
        const int side = int(std::ceil(Geometry::dotPitch * ratio));
        QPixmap tile(side, side);
        tile.setDevicePixelRatio(ratio);
        tile.fill(Qt::transparent);
        QPainter tilePainter(&tile);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        tilePainter.setPen(Qt::NoPen);
        tilePainter.setBrush(dark ? QColor(255, 255, 255, int(0.07 * 255)) : QColor(0, 0, 0, int(0.06 * 255)));
        tilePainter.drawEllipse(QRectF(0, 0, Geometry::dotSize, Geometry::dotSize));
        tilePainter.end();
        dotTile_ = tile;
        dotTileDark_ = dark;
    }
    painter.drawTiledPixmap(rect, dotTile_, QPointF(0, 0));
}

namespace {

// The board themes' gradients: the blackboard's diagonal, the whiteboard's top to bottom.
void fillBoardGradient(QPainter& painter, const QRectF& rect, LectureTheme theme)
{
    const bool blackboard = theme == LectureTheme::blackboard;
    QLinearGradient gradient(rect.topLeft(), blackboard ? rect.bottomRight() : rect.bottomLeft());
    gradient.setColorAt(0, blackboard ? boardTop : whiteTop);
    gradient.setColorAt(1, blackboard ? boardBottom : whiteBottom);
    painter.fillRect(rect, gradient);
}

} // namespace

void PresentationModeView::paintCanvasBackground(QPainter& painter, const QRectF& rect, qreal opacity)
{
    painter.save();
    painter.setOpacity(opacity);
    switch (settings_->lectureTheme()) {
    case LectureTheme::transparent:
        break;
    case LectureTheme::blackboard:
        fillBoardGradient(painter, rect, LectureTheme::blackboard);
        painter.setOpacity(opacity * 0.8);
        paintDots(painter, rect);
        break;
    case LectureTheme::whiteboard:
        fillBoardGradient(painter, rect, LectureTheme::whiteboard);
        break;
    case LectureTheme::slideDeck:
        paintDots(painter, rect);
        break;
    }
    painter.restore();
}

void PresentationModeView::paintThemedSurface(QPainter& painter, const QRectF& rect)
{
    switch (settings_->lectureTheme()) {
    case LectureTheme::transparent:
        paintCanvasBackground(painter, rect, 0.55);
        break;
    case LectureTheme::blackboard:
    case LectureTheme::whiteboard:
        fillBoardGradient(painter, rect, settings_->lectureTheme());
        break;
    case LectureTheme::slideDeck:
        break;
    }
}

bool PresentationModeView::paintPage(QPainter& painter, const QRectF& rect)
{
    SlideDeckLoader* loader = settings_->slideDeckLoader();
    if (!loader || pageCount() < 1 || settings_->lectureTheme() != LectureTheme::slideDeck)
        return false;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int page = PresentationPageModel::shownIndex(*settings_);
    const std::optional<QImage> image = loader->image(page, rect.size() * ratio);
    if (!image || image->isNull()) {
        // Still rendering at this size: the page as rendered before, or its background.
        SlideLoadingState::paintPendingPage(painter, *loader, page, rect);
        return true;
    }
    const QRectF target = PresentationStageGeometry::fitAspect(QSizeF(image->size()), rect);
    painter.drawImage(target, *image);
    return true;
}

void PresentationModeView::paintFull(QPainter& painter)
{
    if (!settings_ || drawsNothing())
        return;
    const PresentationChromePalette palette { settings_->lectureChromeTheme() };
    const LectureTheme theme = settings_->lectureTheme();
    const QRectF card = slideCardRect();
    // Everything under the card (fill, theme background, dots, the card's shadow) changes only
    // with the size and the themes: kept as one picture, so a page turn paints the card alone.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(int(theme))
                            .arg(int(palette.theme))
                            .arg(card.top());
    if (key != stageBackgroundKey_) {
        QPixmap background(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))));
        background.setDevicePixelRatio(ratio);
        background.fill(Qt::transparent);
        QPainter layer(&background);
        const QRectF bounds(rect());
        if (theme != LectureTheme::transparent)
            layer.fillRect(bounds, palette.bg());
        paintCanvasBackground(layer, bounds);
        if (theme == LectureTheme::slideDeck) {
            // A soft shadow 18 points below the card.
            layer.setRenderHint(QPainter::Antialiasing);
            const qreal shadowAlpha = palette.isDark() ? 0.45 : 0.1;
            layer.setPen(Qt::NoPen);
            for (int ring = 0; ring < 6; ++ring) {
                const qreal grow = 34.0 * (6 - ring) / 6;
                layer.setBrush(QColor(0, 0, 0, int(255 * shadowAlpha / 6)));
                layer.drawRoundedRect(card.translated(0, 18).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                    14 + grow / 2, 14 + grow / 2);
            }
        }
        layer.end();
        stageBackground_ = background;
        stageBackgroundKey_ = key;
    }
    painter.drawPixmap(QPointF(0, 0), stageBackground_);
    if (theme != LectureTheme::slideDeck)
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(card, 14, 14);
    painter.setClipPath(clip);
    painter.fillRect(card, palette.stageFill(theme));
    if (isLoadingDeck()) {
        SlideLoadingState::paintLoading(painter, card,
            SlideLoadingState::loadingDeckName(settings_->slideDeckLoader()).value_or(QString()), palette.ink(), font());
    } else if (!paintPage(painter, card)) {
        // No pages: the card asks for a deck.
        const qreal side = 34;
        SymbolIcon::paint(painter, QStringLiteral("square.and.arrow.down"),
            QRectF(card.center().x() - side / 2, card.center().y() - 60, side, side), palette.accent());
        QFont title = font();
        title.setPointSizeF(22);
        title.setWeight(QFont::DemiBold);
        painter.setFont(title);
        painter.setPen(palette.ink());
        painter.drawText(QRectF(card.left(), card.center().y() - 18, card.width(), 34), Qt::AlignCenter,
            L::t(QStringLiteral("슬라이드 덱을 불러오세요"), QStringLiteral("Load a slide deck")));
        QFont hint = font();
        hint.setPointSizeF(13);
        painter.setFont(hint);
        painter.setPen(palette.muted());
        painter.drawText(QRectF(card.left(), card.center().y() + 20, card.width(), 24), Qt::AlignCenter,
            L::t(QStringLiteral("아래 불러오기 버튼에서 PDF, PowerPoint, Keynote를 선택합니다."),
                QStringLiteral("Use the Load button below to choose PDF, PowerPoint, or Keynote.")));
    }
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.stageStroke(theme), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.restore();
}

void PresentationModeView::paintCompact(QPainter& painter)
{
    if (!settings_)
        return;
    painter.fillRect(rect(), Qt::black);
    const QRectF stage = compactStageRect();
    painter.save();
    painter.setClipRect(stage);
    if (isLoadingDeck()) {
        SlideLoadingState::paintLoading(painter, stage,
            SlideLoadingState::loadingDeckName(settings_->slideDeckLoader()).value_or(QString()), Qt::white, font());
    } else if (!paintPage(painter, stage)) {
        if (pageCount() >= 1) {
            paintThemedSurface(painter, stage);
        } else {
            const qreal side = 44;
            SymbolIcon::paint(painter, QStringLiteral("rectangle.on.rectangle.slash"),
                QRectF(stage.center().x() - side / 2, stage.center().y() - 80, side, side),
                QColor(255, 255, 255, int(0.55 * 255)));
            QFont title = font();
            title.setPointSizeF(18);
            title.setWeight(QFont::DemiBold);
            painter.setFont(title);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(stage.left(), stage.center().y() - 22, stage.width(), 40), Qt::AlignCenter,
                L::t(QStringLiteral("슬라이드를 불러오세요"), QStringLiteral("Load a slide deck")));
        }
    }
    painter.restore();
}

QPainterPath PresentationModeView::slotBodyShape() const
{
    return slotBodyShape(QRectF(rect()));
}

QPainterPath PresentationModeView::slotBodyShape(const QRectF& area) const
{
    QPainterPath path;
    if (!viewMode_)
        return path;
    if (slotContent_) {
        if (const auto* content = dynamic_cast<const PresentationChromeContent*>(slotContent_.data()))
            return content->contentOutline().translated(QPointF(slotContent_->pos()));
        path.addRect(QRectF(slotContent_->geometry()));
        return path;
    }
    const QRectF bounds = area.adjusted(0.5, 0.5, -0.5, -0.5);
    switch (*viewMode_) {
    case PresentationChromeSlot::toolCapsule: {
        // The bar's place until the tool capsule fills it: 52 high at the top centre.
        const qreal width = std::min(bounds.width(), qreal(640));
        path.addRoundedRect(QRectF(bounds.center().x() - width / 2, bounds.top() + 6, width, 52), 16, 16);
        break;
    }
    case PresentationChromeSlot::rightCapsule:
        path.addRoundedRect(QRectF(bounds.left(), bounds.center().y() - 20, bounds.width(), 40), 20, 20);
        break;
    case PresentationChromeSlot::thumbnailStrip:
        path.addRoundedRect(bounds, 16, 16);
        break;
    case PresentationChromeSlot::bottomBar:
        path.addRoundedRect(QRectF(bounds.left(), bounds.center().y() - 24, bounds.width(), 48), 14, 14);
        break;
    }
    return path;
}

void PresentationModeView::paintSlot(QPainter& painter)
{
    if (!settings_ || !viewMode_ || slotContent_)
        return;
    const PresentationChromePalette palette { settings_->lectureChromeTheme() };
    const QColor fill = palette.isDark() ? QColor::fromRgbF(0.105f, 0.115f, 0.132f) : QColor(Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.line(), 1));
    painter.setBrush(fill);
    painter.drawPath(slotBodyShape());
}
