#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationItem.h>
#include <QuorlinCore/Drawing/AnnotationTool.h>

#include <QLineEdit>
#include <QPointer>
#include <QKeyCombination>
#include <QWidget>

#include <array>
#include <optional>

class AnnotationEditorModel;
class QNativeGestureEvent;

// The canvas of the annotation editor: shows the capture fitted into the view with its items,
// zooms (1 to 8) and pans, and turns pointer and key events into edits of the document. Two
// spaces: view points (Qt's, y down) and image pixels (y down), in which every item, drag point
// and the crop rectangle are held. The document is held weakly. GUI thread only.
class AnnotationCanvasView : public QWidget {
    Q_OBJECT
public:
    enum class ObjectResizeHandle { nw, n, ne, e, se, s, sw, w };
    enum class CropHandle { nw, n, ne, e, se, s, sw, w, inside, newRect };

    static constexpr double minZoomScale = 1;
    static constexpr double maxZoomScale = 8;
    // The keys keyPressEvent acts on: undo and redo, the zoom keys, Return (apply a crop) and the
    // Delete keys (remove the selection).
    static QList<QKeyCombination> ownKeys();

    explicit AnnotationCanvasView(QWidget* parent = nullptr);

    void setModel(AnnotationEditorModel* model);
    AnnotationEditorModel* model() const { return model_; }

    // Notices a change of the document's tool (drops a shape in progress; the crop tool starts
    // a crop rectangle over the whole image).
    void syncToolChange();

    // Geometry.
    QRectF baseImageViewRect() const;
    QRectF imageViewRect() const;
    QPointF viewToImage(const QPointF& point) const;
    QPointF imageToView(const QPointF& point) const;
    // View points per image pixel.
    double displayScale() const;
    void clampPanOffset();
    void setZoom(double zoom, const QPointF& anchor);
    void resetZoom();
    double zoomScale() const { return zoomScale_; }
    QPointF panOffset() const { return panOffset_; }
    void setPanOffset(const QPointF& offset) { panOffset_ = offset; }
    // Ctrl or Alt with the wheel zooms; a plain wheel pans once zoomed. True when used.
    bool handleScrollWheelEvent(const QPointF& position, const QPoint& delta, Qt::KeyboardModifiers modifiers);
    // A pinch (factor 1 + magnification, limited to 0.5…2) and a two-finger double tap.
    void magnify(double magnification, const QPointF& anchor);
    void smartMagnify(const QPointF& anchor);
    std::optional<int> hitTestImage(const QPointF& imagePoint) const;
    static QRectF shapeBounds(const AnnotationShape& shape);
    // The bounds widened to at least 8 × 8 pixels about their centre.
    static QRectF selectionRect(const AnnotationShape& shape);

    // Editing.
    void applyCrop();
    void cancelCrop();
    std::optional<QRectF> cropRect() const { return cropRectImg_; }
    void setCropRect(const std::optional<QRectF>& rect) { cropRectImg_ = rect; }
    // Ends the inline text entry: a non-empty text becomes an item. Return in the field, the next
    // press, another text input, Escape, a save and closing the editor all come here.
    void commitPendingTextIfAny();
    QLineEdit* activeTextField() const { return activeTextField_; }
    const std::optional<AnnotationItem>& currentItem() const { return currentItem_; }

    static bool shapeIsValid(const AnnotationShape& shape);
    static QRectF resizedObjectBounds(
        ObjectResizeHandle handle, const QRectF& startBounds, const QPointF& startCursor, const QPointF& current);
    static AnnotationShape resizedShape(const AnnotationShape& shape, const QRectF& from, const QRectF& to);
    static QPointF mapPoint(const QPointF& point, const QRectF& from, const QRectF& to);
    // The points nw, n, ne, e, se, s, sw, w of a rectangle, in that order.
    static std::array<QPointF, 8> compassPoints(const QRectF& rect);
    // Side (and hit radius) of a resize handle in image pixels at a display scale.
    static double objectHandleSize(double scale);

    // The image-space press, drag and release (the mouse handlers convert and call these).
    void pressAt(const QPointF& imagePoint);
    void dragTo(const QPointF& imagePoint);
    void releaseAt(const QPointF& imagePoint);

protected:
    bool event(QEvent* event) override;
    // Escape in the inline text field ends the entry and keeps its text.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    AnnotationItem makeInProgressItem(const QPointF& start, const QPointF& current) const;
    std::optional<ObjectResizeHandle> objectResizeHandleAt(const QPointF& imagePoint, const QRectF& bounds) const;
    std::optional<CropHandle> cropHandleAt(const QPointF& imagePoint, const QRectF& rect) const;
    void clearSelectionInteraction(bool clearModelSelection);
    void clearCropDrag();
    void beginTextInput(const QPointF& imagePoint);
    void dragCrop(const QPointF& p);
    void moveOrResizeSelection(const QPointF& p);

    void drawSelectionFrame(QPainter& painter, const AnnotationShape& shape) const;
    void drawObjectResizeHandles(QPainter& painter, const QRectF& objectRect, double scale) const;
    void drawCropOverlay(QPainter& painter, const QRectF& viewRect) const;
    void drawCropHandles(QPainter& painter, const QRectF& viewRect) const;
    // The finished part of the picture (backdrop, image, items, selection frame) as the view
    // shows it, drawn again only when the document, the selection or the view's geometry changed.
    const QImage& sceneLayer();
    void invalidateSceneLayer();
    // Where the item being drawn shows, in view points, with room for its stroke and arrow head.
    QRectF inProgressViewBounds() const;
    // Repaints what the item being drawn covered and covers now, nothing else.
    void updateInProgressArea();

    QPointer<AnnotationEditorModel> model_;
    QMetaObject::Connection modelConnections_[3];
    QImage sceneLayer_;
    bool sceneLayerValid_ = false;
    QRectF sceneLayerImageRect_;
    std::optional<int> sceneLayerSelection_;
    QRectF lastInProgressViewBounds_;
    std::optional<AnnotationItem> currentItem_;
    std::optional<QPointF> dragStartImg_;
    std::optional<QPointF> dragCurrentImg_;
    QPointer<QLineEdit> activeTextField_;
    std::optional<QPointF> pendingTextOriginImg_;
    std::optional<QPointF> selectDragStartImg_;
    std::optional<AnnotationItem> selectDragStartItem_;
    std::optional<ObjectResizeHandle> objectResizeHandle_;
    std::optional<QPointF> objectResizeStartCursor_;
    std::optional<QRectF> objectResizeStartBounds_;
    std::optional<AnnotationItem> objectResizeStartItem_;
    std::optional<QRectF> cropRectImg_;
    bool isCropDragging_ = false;
    std::optional<CropHandle> cropDragHandle_;
    std::optional<QPointF> cropDragStartCursor_;
    std::optional<QRectF> cropDragStartRect_;
    std::optional<AnnotationTool> lastKnownTool_;
    double zoomScale_ = 1;
    QPointF panOffset_;
};
