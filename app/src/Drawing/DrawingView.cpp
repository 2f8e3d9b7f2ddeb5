#include "Drawing/DrawingView.h"

#include "Drawing/DrawingCanvasCommands.h"
#include "Drawing/DrawingCanvasRenderer.h"
#include "Drawing/DrawingCanvasSettings.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Overlay/OverlaySettingsProviding.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/ViewKit/RepaintPacer.h>
#include <QuorlinLectureKit/Slides/NormalizedSlideSpaceSettingsProviding.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Input/PointerDragReader.h>
#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QChildEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double themeCycleMinimumInterval = 0.12;
// A part of 128 by 128 pixels: copying it costs the application and the server less than a word
// from the server (and the wake-ups of two threads for it) once a frame.
constexpr qsizetype copiedPartLimit = 128 * 128 * 4;
// Past this many rectangles a picture's stale part is taken as the one rectangle around it: it
// grows at every frame while the other picture is drawn into.
constexpr int staleRectangleLimit = 8;

} // namespace

DrawingView::DrawingView(QScreen* screen, DrawingCanvasSettings* settings, QWidget* parent)
    : QWidget(parent)
    , screen_(screen)
    , settings_(settings)
    , store_(settings->blackboardPagesStore())
    , geometry_(NormalizedSlideSpace(settings->slideSpaceSettings()), screen, [this] { return QRectF(rect()); })
    , page_(settings->blackboardPagesStore())
    , hitTester_(geometry_)
    , factory_(*settings, geometry_)
    , fadeLoop_(*this)
    , selection_(*this, hitTester_)
    , polygon_(*this, factory_)
    , text_(*this, factory_)
    , pointer_(*this, factory_, hitTester_, selection_, polygon_, text_)
    , observedPageIndex_(settings->blackboardPageIndex())
    , pacer_(new RepaintPacer(this))
{
    setObjectName(QStringLiteral("drawingCanvas"));
    pacer_->setWaitsForNextRequest(true);
    // Repaints asked for within one pass of the event loop go out together, as Qt's own do.
    presentTimer_.setSingleShot(true);
    presentTimer_.setInterval(0);
    connect(&presentTimer_, &QTimer::timeout, this, &DrawingView::presentPending);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    applyInputAttributes();
    page_.setWrittenHandler([this] { raisePageCount(); });

    loadPageFromStore(observedPageIndex_);

    DrawingCanvasCommands::shared().registerCanvas(this);
    connect(settings, &DrawingCanvasSettings::drawToolChanged, this, &DrawingView::handleToolChange);
    connect(settings, &DrawingCanvasSettings::blackboardPageIndexChanged, this, &DrawingView::switchToPage);
    connect(settings, &DrawingCanvasSettings::changed, this, &DrawingView::repaintAll);
    connect(store_, &BlackboardPagesStore::willChange, this, [this] {
        // Another canvas's draft (a stroke drawn on another display) changes at every move of its
        // pointer: only where it was and is gets repainted, once it has changed (below), not this
        // whole canvas with every item on it.
        if (!publishingOwnDraft_ && !store_->isChangingOnlyDrafts())
            repaintAll();
    });
    const auto followOtherDraft = [this] {
        if (!publishingOwnDraft_ && isDrawingActive_)
            requestRedraw();
    };
    connect(store_, &BlackboardPagesStore::liveItemChanged, this, followOtherDraft);
    connect(store_, &BlackboardPagesStore::livePolygonPointsChanged, this, followOtherDraft);
    connect(store_, &BlackboardPagesStore::livePolygonHoverPointChanged, this, followOtherDraft);
    connect(store_, &BlackboardPagesStore::pagesChanged, this, &DrawingView::handleStorePagesChanged);
    if (SlideDeckLoader* loader = deckLoader())
        connect(loader, &SlideDeckLoader::isLoadingChanged, this, &DrawingView::repaintAll);
    dragReader_ = PointerDragReader::create();
    if (dragReader_)
        connect(dragReader_.get(), &PointerDragReader::movesArrived, this, &DrawingView::takeDragMoves);
}

SlideDeckLoader* DrawingView::deckLoader() const
{
    NormalizedSlideSpaceSettingsProviding* space = settings_ ? settings_->slideSpaceSettings() : nullptr;
    return space ? space->slideDeckLoader() : nullptr;
}

bool DrawingView::showsDeckBeingLoaded() const
{
    // A viewing canvas over a deck that is being opened or converted: the ink it has belongs to
    // the deck being replaced.
    const SlideDeckLoader* loader = deckLoader();
    return loader && settings_->lectureTheme() == LectureTheme::slideDeck && loader->loadingDisplayName().has_value();
}

DrawingView::~DrawingView()
{
    DrawingCanvasCommands::shared().unregisterCanvas(this);
    keepEveryMove(false);
    fadeLoop_.stop();
    const bool wasEditing = text_.isEditing();
    text_.detach();
    if (wasEditing && settings_)
        settings_->setDrawTextEditingActive(false);
}

void DrawingView::applyInputAttributes()
{
    setFocusPolicy(acceptsEditingInput_ ? Qt::StrongFocus : Qt::NoFocus);
    setMouseTracking(acceptsEditingInput_);
    keepEveryMove(acceptsEditingInput_ && isVisible());
}

void DrawingView::setActive(bool active, bool acceptsInput)
{
    const bool wasInput = acceptsEditingInput_;
    isDrawingActive_ = active;
    acceptsEditingInput_ = active && acceptsInput;
    applyInputAttributes();

    if (acceptsEditingInput_) {
        observedPageIndex_ = settings_->blackboardPageIndex();
        loadPageFromStore(observedPageIndex_);
        repaintAll();
        return;
    }
    if (dragReader_)
        dragReader_->end();
    polygon_.drop();
    text_.cancel();
    pointer_.clear();
    selection_.clear();
    dragging_ = false;
    if (wasInput && store_)
        store_->clearLiveDrafts();
    // A viewing canvas redraws store-side fades on its own; an inactive one draws nothing.
    if (active)
        fadeLoop_.refreshForCurrentPage();
    else
        fadeLoop_.stop();
    repaintAll();
}

void DrawingView::loadPageFromStore(int index)
{
    page_.load(index);
    pointer_.clearCurrentItem();
    polygon_.drop();
    selection_.clear();
    fadeLoop_.refreshForCurrentPage();
}

void DrawingView::raisePageCount()
{
    if (store_ && store_->pageCount() > settings_->blackboardPageCount())
        settings_->setBlackboardPageCount(store_->pageCount());
}

void DrawingView::switchToPage(int index)
{
    if (index < 0)
        return;
    if (acceptsEditingInput_) {
        commitTransientStateForPageSwitch();
        loadPageFromStore(index);
    }
    observedPageIndex_ = index;
    raisePageCount();
    if (!acceptsEditingInput_ && isDrawingActive_)
        fadeLoop_.refreshForCurrentPage();
    repaintAll();
}

void DrawingView::commitTransientStateForPageSwitch()
{
    text_.commit();
    pointer_.commitCurrentItemAsIs();
    polygon_.drop();
    if (acceptsEditingInput_)
        publishLiveItem(std::nullopt);
    repaintAll();
}

void DrawingView::commitStrokeInProgress()
{
    if (!acceptsEditingInput_ || !pointer_.currentItem())
        return;
    pointer_.commitCurrentItemAsIs();
    publishLiveItem(std::nullopt);
    repaintAll();
}

void DrawingView::resetForDeckReplacement(int pageIndex)
{
    text_.cancel();
    pointer_.clear();
    polygon_.drop();
    selection_.clear();
    dragging_ = false;
    if (acceptsEditingInput_)
        publishLiveItem(std::nullopt);
    observedPageIndex_ = std::max(0, pageIndex);
    loadPageFromStore(observedPageIndex_);
    fadeLoop_.stop();
    repaintAll();
}

void DrawingView::clearAll()
{
    if (!acceptsEditingInput_)
        return;
    pointer_.clearCurrentItem();
    polygon_.drop();
    selection_.clear();
    publishLiveItem(std::nullopt);
    page_.clear();
    fadeLoop_.stop();
    repaintAll();
}

void DrawingView::undo()
{
    if (!acceptsEditingInput_)
        return;
    if (polygon_.isOpen()) {
        polygon_.drop();
        return;
    }
    if (page_.undo())
        repaintAll();
}

void DrawingView::redo()
{
    if (!acceptsEditingInput_)
        return;
    const std::optional<DrawnItem> redone = page_.redo(MediaClock::now());
    if (!redone)
        return;
    if (redone->lifetime())
        fadeLoop_.ensureRunning();
    repaintAll();
}

void DrawingView::publishLiveItem(const std::optional<DrawnItem>& item)
{
    if (acceptsEditingInput_ && store_) {
        publishingOwnDraft_ = true;
        store_->setLiveItem(item);
        publishingOwnDraft_ = false;
    }
}

void DrawingView::requestRedraw()
{
    if (!isDrawingActive_ || !settings_) {
        repaintAll();
        return;
    }
    // A pointer reports more often than the display shows frames: what the live part changed is
    // gathered and repainted once per frame.
    const std::optional<QRegion> changed = layer_.changedRegion(frame(), geometry_);
    markForRepaint(changed ? *changed : QRegion(rect()), true);
}

void DrawingView::repaintAll()
{
    layer_.invalidate();
    markForRepaint(rect());
}

void DrawingView::markForRepaint(const QRegion& region, bool paced)
{
    const QRegion inside = region.intersected(rect());
    if (inside.isEmpty())
        return;
    pendingRepaint_ += inside;
    if (paced && takingDragMoves_)
        dragMovesRepaint_ += inside;
    else if (paced)
        pacer_->request(inside);
    else if (presentsOwnPictures())
        presentTimer_.start();
    else
        update(inside);
}

void DrawingView::presentThrough(std::unique_ptr<WindowSurface> surface)
{
    surface_ = std::move(surface);
    if (surface_) {
        // What a frame of a stroke changes (its new end, the halo's old and new places) goes out
        // as a copy: the picture is free at once for the next frame, which then paints only what
        // it changes. A larger part (a whole repaint) is read from the picture.
        surface_->setCopiedPartLimit(copiedPartLimit);
        surface_->onBufferFree = [this] {
            if (std::exchange(presentWaits_, false))
                presentPending();
        };
    }
    presenting_ = false;
    refreshPresenting();
}

void DrawingView::refreshPresenting()
{
    const bool own
        = surface_ && surface_->isAvailable() && findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    surfacePictures_.clear();
    presentWaits_ = false;
    if (own == presenting_)
        return;
    presenting_ = own;
    pacer_->setSender(
        own ? std::function<void(const QRegion&)>([this](const QRegion&) { presentPending(); }) : nullptr);
    if (onPresentingChanged)
        onPresentingChanged(own);
    // Qt's picture of the window is old, as are the surface's pictures: whichever paints now
    // paints everything.
    markForRepaint(rect());
}

void DrawingView::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        refreshPresenting();
    } else if (event->removed() && !presenting_) {
        // A child that goes is no widget any more by then, nor quite gone.
        QMetaObject::invokeMethod(this, &DrawingView::refreshPresenting, Qt::QueuedConnection);
    }
}

void DrawingView::giveUpSurfaceLater()
{
    // Not from within the surface's own call. What waited goes out through Qt.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (surface_ && !surface_->isAvailable()) {
                surface_.reset();
                refreshPresenting();
            }
        },
        Qt::QueuedConnection);
}

namespace {

// The rectangles to paint `region` in: the one around it, unless that is much larger than the
// region itself.
QList<QRect> paintedParts(const QRegion& region)
{
    const QRect bounds = region.boundingRect();
    qint64 area = 0;
    for (const QRect& part : region)
        area += qint64(part.width()) * part.height();
    if (qint64(bounds.width()) * bounds.height() <= 2 * area)
        return { bounds };
    return QList<QRect>(region.begin(), region.end());
}

} // namespace

void DrawingView::presentPending()
{
    presentTimer_.stop();
    if (!presenting_)
        return;
    if (!surface_->isAvailable()) {
        giveUpSurfaceLater();
        return;
    }
    if (pendingRepaint_.isEmpty() || !isVisible())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage* picture = surface_->beginFrame(QSizeF(size()), ratio);
    if (!picture) {
        // Both pictures are still with the server: the one that comes back shows the latest state.
        presentWaits_ = surface_->isAvailable();
        if (!presentWaits_)
            giveUpSurfaceLater();
        return;
    }
    presentWaits_ = false;
    const QRegion changed = std::exchange(pendingRepaint_, QRegion());
    const QRegion region = (changed | surfacePictures_.takeStale(*picture, rect())) & rect();
    surfacePictures_.changedOnlyIn(*picture, changed, staleRectangleLimit);
    {
        QPainter painter(picture);
        const DrawingCanvasFrame shown = frame();
        // Rectangle by rectangle: a painter clipped to a rectangle stays on its fast paths. Every
        // rectangle strokes every shape that reaches it anew, so rectangles that lie close together
        // (the end of a stroke, the halo's old and new places) are painted as the one around them.
        for (const QRect& part : paintedParts(region)) {
            painter.save();
            painter.setClipRect(part);
            paintCanvas(painter, shown, true);
            painter.restore();
        }
    }
    // One put of the part around all that was painted: the rest of it holds what the window shows.
    const QRect area = region.boundingRect();
    const QRect pixelArea
        = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect() & picture->rect();
    surface_->present(pixelArea, pixelArea.topLeft());
}

void DrawingView::handleToolChange(DrawingTool tool)
{
    if (tool != DrawingTool::polygon && polygon_.isOpen())
        polygon_.drop();
    if (tool == DrawingTool::text)
        return;
    text_.commit();
    if (tool == DrawingTool::select) {
        pointer_.clear();
        selection_.clear();
        publishLiveItem(std::nullopt);
        repaintAll();
    }
}

void DrawingView::handleStorePagesChanged()
{
    if (!isDrawingActive_)
        return;
    if (acceptsEditingInput_) {
        // Another canvas (or this one) committed: take the store's page unless a move or resize is
        // under way; that gesture writes its item by id when it ends.
        if (!selection_.isDragging())
            page_.reload();
    }
    fadeLoop_.refreshForCurrentPage();
    repaintAll();
}

DrawingCanvasFrame DrawingView::frame() const
{
    DrawingCanvasFrame frame;
    frame.active = isDrawingActive_;
    frame.tool = settings_->drawTool();
    frame.now = MediaClock::now();
    frame.polygonStyle = { settings_->drawColor(), geometry_.toLogicalLength(settings_->drawLineWidth()),
        settings_->drawOpacity(), settings_->drawCornerRound(), settings_->effectiveLineStyle() };
    frame.eraserHover = pointer_.eraserHoverPoint();

    const std::optional<DrawnItem> storeLive = store_ ? store_->liveItem() : std::nullopt;
    const QList<QPointF> storePolygon = store_ ? store_->livePolygonPoints() : QList<QPointF> {};
    const std::optional<QPointF> storeHover = store_ ? store_->livePolygonHoverPoint() : std::nullopt;
    if (acceptsEditingInput_) {
        frame.items = page_.items();
        // Its own draft first; else the draft another input canvas is drawing on the same page.
        frame.liveItem = pointer_.currentItem() ? pointer_.currentItem() : storeLive;
        if (polygon_.isOpen()) {
            frame.polygon = polygon_.vertices();
            frame.polygonHover = polygon_.hoverPoint();
        } else {
            frame.polygon = storePolygon;
            frame.polygonHover = storeHover;
        }
        if (const std::optional<QUuid>& id = selection_.selectedItemID()) {
            if (const DrawnItem* selected = page_.item(*id))
                frame.selectedItem = *selected;
        }
    } else if (!showsDeckBeingLoaded()) {
        if (store_)
            frame.items = store_->snapshot(settings_->blackboardPageIndex()).items;
        frame.liveItem = storeLive;
        frame.polygon = storePolygon;
        frame.polygonHover = storeHover;
    }
    return frame;
}

void DrawingView::setBackdrop(const QPixmap& backdrop)
{
    backdrop_ = backdrop;
    repaintAll();
}

QRegion DrawingView::contentRegion() const
{
    if (!isDrawingActive_)
        return {};
    const DrawingCanvasFrame shown = frame();
    QRegion region;
    const auto addItem = [&](const DrawnItem& item) {
        if (item.shape().kind() == DrawShape::Kind::spotlightBox)
            return;
        const QRectF box = item.shape().boundingBox();
        const qreal margin = geometry_.renderedLineWidth(item) / 2 + 4;
        region += geometry_.localRect(box.topLeft(), box.bottomRight())
                      .adjusted(-margin, -margin, margin, margin)
                      .toAlignedRect();
    };
    for (const DrawnItem& item : shown.items)
        addItem(item);
    if (shown.liveItem)
        addItem(*shown.liveItem);
    if (!shown.polygon.isEmpty()) {
        QList<QPointF> points = geometry_.localPoints(shown.polygon);
        if (shown.polygonHover)
            points.append(geometry_.toLocal(*shown.polygonHover));
        const qreal margin = geometry_.toLocalLength(shown.polygonStyle.lineWidth) / 2 + 12;
        region += QPolygonF(points).boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect();
    }
    if (shown.tool == DrawingTool::eraser && shown.eraserHover) {
        const qreal r = DrawingCanvasRenderer::eraserRadius + 2;
        region += QRectF(*shown.eraserHover - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect();
    }
    if (shown.tool == DrawingTool::select && shown.selectedItem) {
        const QRectF box = shown.selectedItem->shape().boundingBox();
        const qreal margin = 4 + DrawingCanvasRenderer::selectionHandleSize;
        region += geometry_.localRect(box.topLeft(), box.bottomRight())
                      .adjusted(-margin, -margin, margin, margin)
                      .toAlignedRect();
    }
    return region;
}

QRegion DrawingView::inkRegion()
{
    if (!isDrawingActive_ || !settings_)
        return {};
    return inkShape_.region(frame(), geometry_, rect());
}

void DrawingView::showHalo(const OverlaySettingsProviding* settings, bool compositing, std::optional<QPointF> cursor)
{
    const bool shows = settings && cursor && settings->cursorHaloEnabled();
    haloSettings_ = shows ? settings : nullptr;
    haloCompositing_ = compositing;
    haloCursor_ = shows ? *cursor : QPointF();
    const QRect before = haloBounds_;
    haloBounds_ = shows
        ? OverlayView::haloBounds(*settings, QPointF(haloCursor_.x(), height() - haloCursor_.y()), compositing)
              .intersected(rect())
        : QRect();
    if (haloBounds_ == before)
        return;
    if (!haloBounds_.isEmpty()) {
        markForRepaint(QRegion(before).united(haloBounds_), true);
        return;
    }
    markForRepaint(before);
    if (!isVisible())
        return;
    if (presentsOwnPictures())
        presentPending();
    else
        repaint(before);
}

void DrawingView::paintEvent(QPaintEvent*)
{
    pendingRepaint_ = QRegion();
    if (!isDrawingActive_ || !settings_)
        return;
    QPainter painter(this);
    paintCanvas(painter, frame());
}

void DrawingView::paintCanvas(QPainter& painter, const DrawingCanvasFrame& shown, bool replacing)
{
    if (!isDrawingActive_ || !settings_) {
        if (replacing) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        return;
    }
    layer_.paint(painter, shown, geometry_, backdrop_, size(), devicePixelRatioF(), replacing);
    if (haloSettings_ && !haloBounds_.isEmpty())
        OverlayView::paintHalo(painter, *haloSettings_, QSizeF(size()), haloCursor_, haloCompositing_);
}

void DrawingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    surfacePictures_.clear();
    repaintAll();
}

void DrawingView::mousePressEvent(QMouseEvent* event)
{
    if (!acceptsEditingInput_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = true;
    pointer_.mouseDown(event->position(), 1);
    beginReadingDrag(event);
    event->accept();
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!acceptsEditingInput_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = true;
    pointer_.mouseDown(event->position(), 2);
    beginReadingDrag(event);
    event->accept();
}

void DrawingView::beginReadingDrag(const QMouseEvent* press)
{
    // A press made up by a test or a program has no drag on the server to take over.
    if (dragReader_ && press->spontaneous() && window()->windowHandle())
        dragReader_->begin(quint32(window()->winId()));
}

namespace {

// The canvases that keep every move now (one per display may), and whether Qt merged waiting
// moves before the first of them asked: the setting is the application's, restored when the last
// of them stops.
int canvasesKeepingEveryMove = 0;
bool movesMergedBeforeCanvases = false;

} // namespace

void DrawingView::keepEveryMove(bool keep)
{
    if (keep == keepsEveryMove_)
        return;
    keepsEveryMove_ = keep;
    if (keep) {
        if (canvasesKeepingEveryMove++ == 0) {
            movesMergedBeforeCanvases = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
            QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        }
    } else if (--canvasesKeepingEveryMove == 0) {
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, movesMergedBeforeCanvases);
    }
}

void DrawingView::takeDragMoves()
{
    if (!dragReader_)
        return;
    const QList<PointerDragReader::Move> moves = dragReader_->takeMoves();
    if (moves.isEmpty() || !acceptsEditingInput_)
        return;
    QWidget* top = window();
    const qreal ratio = top->devicePixelRatioF();
    const auto local = [&](const PointerDragReader::Move& move) {
        return mapFrom(top, QPointF(move.windowPoint) / ratio);
    };
    takingDragMoves_ = true;
    if (dragging_) {
        for (qsizetype i = 0; i + 1 < moves.size(); ++i)
            pointer_.mouseDragged(local(moves[i]));
    }
    const QPointF last = local(moves.last());
    QMouseEvent move(QEvent::MouseMove, last, mapToGlobal(last), Qt::NoButton,
        dragging_ ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton),
        QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(this, &move);
    takingDragMoves_ = false;
    if (!dragMovesRepaint_.isEmpty())
        pacer_->request(std::exchange(dragMovesRepaint_, QRegion()));
}

void DrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!acceptsEditingInput_) {
        event->ignore();
        return;
    }
    // Moves the reader took came before this one, unless Qt had this one before the reader took
    // the pointer (Qt has no moves of the drag after that).
    if (!event->spontaneous() || !dragReader_ || !dragReader_->isReading())
        takeDragMoves();
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        pointer_.mouseDragged(event->position());
    else
        pointer_.mouseMoved(event->position());
    event->accept();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!acceptsEditingInput_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The reader's moves came before the release.
    takeDragMoves();
    dragging_ = false;
    pointer_.mouseUp(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    event->accept();
}

void DrawingView::showEvent(QShowEvent* event)
{
    keepEveryMove(acceptsEditingInput_);
    QWidget::showEvent(event);
}

void DrawingView::hideEvent(QHideEvent* event)
{
    // A canvas gone from under a drag lets the pointer go.
    if (dragReader_)
        dragReader_->end();
    keepEveryMove(false);
    QWidget::hideEvent(event);
}

void DrawingView::leaveEvent(QEvent* event)
{
    pointer_.mouseExited();
    QWidget::leaveEvent(event);
}

void DrawingView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (polygon_.isOpen())
            polygon_.drop();
        else if (settings_->isDrawMode())
            settings_->endDrawMode();
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() == Qt::Key_B && !(event->modifiers() & modifiers) && acceptsEditingInput_) {
        settings_->advanceLectureTheme(themeCycleMinimumInterval);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
