#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasFrame.h>
#include <QuorlinApp/Drawing/DrawingCanvasGeometry.h>
#include <QuorlinApp/Drawing/DrawingCanvasHost.h>
#include <QuorlinApp/Drawing/DrawingCanvasLayer.h>
#include <QuorlinApp/Drawing/DrawingCanvasSettings.h>
#include <QuorlinApp/Drawing/DrawingFadeLoop.h>
#include <QuorlinApp/Drawing/DrawingHitTester.h>
#include <QuorlinApp/Drawing/DrawingInkShape.h>
#include <QuorlinApp/Drawing/DrawingItemFactory.h>
#include <QuorlinApp/Drawing/DrawingPageModel.h>
#include <QuorlinApp/Drawing/DrawingPointerInput.h>
#include <QuorlinApp/Drawing/DrawingPolygonTool.h>
#include <QuorlinApp/Drawing/DrawingSelectionTool.h>
#include <QuorlinApp/Drawing/DrawingTextEditor.h>
#include <QuorlinPlatform/Windows/SurfacePictures.h>

#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class OverlaySettingsProviding;
class PointerDragReader;
class QScreen;
class RepaintPacer;
class SlideDeckLoader;
class WindowSurface;

// The drawing canvas: shows the current page's ink on one display and, while it takes input, lets
// the user draw on it. It wires its collaborators and the shared state together and draws nothing
// itself: the renderer paints, the pointer input, selection, polygon and text tools decide, the
// page model holds the working copy and writes it to the pages store.
//
// An inactive canvas draws nothing and ignores the pointer. An active canvas that takes input (an
// input canvas) owns a working copy of the current page, publishes its drafts to the store and
// writes every committed change there; an active canvas without input (a viewing canvas) draws the
// store's copy of the current page plus the store's live drafts. Every canvas follows the current
// page of the settings; all geometry is slide-normalized for the canvas's screen and size.
class DrawingView : public QWidget, private DrawingCanvasHost {
    Q_OBJECT
public:
    DrawingView(QScreen* screen, DrawingCanvasSettings* settings, QWidget* parent = nullptr);
    ~DrawingView() override;

    QScreen* targetScreen() const { return screen_; }
    BlackboardPagesStore* pagesStore() const { return store_; }

    // Switches the canvas on or off and gives or takes input. Gaining input reloads the current
    // page; losing it discards unfinished work (open polygon, text field, drag, selection) and
    // clears the store's live drafts.
    void setActive(bool active, bool acceptsInput);
    bool isDrawingActive() const { return isDrawingActive_; }
    bool acceptsEditingInput() const override { return acceptsEditingInput_; }
    int observedPageIndex() const { return observedPageIndex_; }

    // Follows a change of the current page: an input canvas commits its unfinished stroke and text
    // to the page being left and loads the new one.
    void switchToPage(int index);
    // After a new deck was loaded: drops everything and loads the page (a negative index is 0).
    void resetForDeckReplacement(int pageIndex);
    // Empties the current page and its redo list (input canvas only; cannot be undone).
    void clearAll();
    // The first undo cancels an open polygon; otherwise the top item moves to the redo list.
    void undo();
    void redo();
    void loadPageFromStore(int index);
    void commitTransientStateForPageSwitch();
    // Ends the stroke or shape being dragged where it is, on the page it is drawn on (input canvas
    // only); the rest of the drag draws nothing.
    void commitStrokeInProgress();

    // State for the owner and for tests.
    const QList<DrawnItem>& items() const { return page_.items(); }
    const QList<DrawnItem>& redoStack() const { return page_.redoStack(); }
    const std::optional<DrawnItem>& currentItem() const override { return pointer_.currentItem(); }
    const std::optional<QUuid>& selectedItemID() const { return selection_.selectedItemID(); }
    const DrawingCanvasGeometry& canvasGeometry() const override { return geometry_; }
    DrawingPolygonTool& polygonTool() { return polygon_; }
    DrawingTextEditor& textEditor() { return text_; }
    DrawingFadeLoop& fadeLoop() override { return fadeLoop_; }
    DrawingPointerInput& pointerInput() { return pointer_; }
    // What a draw pass shows right now. A viewing canvas shows no ink while the slide deck is
    // being opened or converted.
    DrawingCanvasFrame frame() const;
    bool showsDeckBeingLoaded() const;
    // The part of the canvas the ink, drafts and previews cover (not the tint or the spotlight
    // dimming), for windows that cannot be translucent.
    QRegion contentRegion() const;
    // The pixels the ink itself covers (see DrawingInkShape): what a window that cannot be
    // translucent shows of the canvas while it takes no input.
    QRegion inkRegion();
    // A picture painted under everything, standing in for the desktop where the window cannot be
    // translucent; a null pixmap removes it.
    void setBackdrop(const QPixmap& backdrop);
    bool hasBackdrop() const { return !backdrop_.isNull(); }
    const QPixmap& backdrop() const { return backdrop_; }
    // The part of the canvas (local points) that waits to be repainted: all of it after a change
    // of the committed items or the settings, else the old and new places of the live part. A
    // paint empties it; so does taking it (for painting by hand).
    QRegion takePendingRepaintRegion() { return std::exchange(pendingRepaint_, QRegion()); }

    // The pointer's halo over the ink, drawn as the pointer overlay draws it (OverlayView::paintHalo)
    // while the canvas's window carries it for the overlay (DrawingWindow::setHaloPartner): the
    // canvas repaints around the pointer anyway, so the halo costs no window of its own to move.
    // `settings` null, the halo switched off there, or no `cursor` (the overlay's view point, y
    // up): no halo. A halo that goes is cleared at once, so that no picture of the screen taken
    // next shows it; one that moves repaints its old and new places with the next frame.
    void showHalo(const OverlaySettingsProviding* settings, bool compositing, std::optional<QPointF> cursor);
    // The part of the canvas the halo covers now (local points); empty without one.
    QRect haloBounds() const { return haloBounds_; }

    // Puts the canvas's pixels straight into its window through `surface` (made for the native
    // window the canvas fills, from its top-left corner), past Qt's backing store: a repaint then
    // paints only what changed into the surface's picture and puts that part into the window, with
    // no copy through the backing store and no wait for the server. The window's owner stops Qt's
    // own painting of the window while presentsOwnPictures() holds (onPresentingChanged tells), and
    // repaints what the server shows anew (repaintPart). Null, or a surface that is not available:
    // Qt paints. Qt paints too while a widget shows on the canvas (the text field), and the surface
    // takes over again once it is gone.
    void presentThrough(std::unique_ptr<WindowSurface> surface);
    bool presentsOwnPictures() const { return presenting_; }
    // Repaints `region` (local points) with the next pass of the event loop, whichever way the
    // canvas's pixels go out.
    void repaintPart(const QRegion& region) { markForRepaint(region); }
    // Paints what waits to be repainted into the surface's next picture and puts it into the
    // window now (the pacer and the next pass of the event loop do so by themselves); while the
    // server still reads both pictures, it waits for the one that comes back first.
    void presentPending();
    bool waitsForSurface() const { return presentWaits_; }
    // Called when presentsOwnPictures() changed.
    std::function<void(bool ownPictures)> onPresentingChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // DrawingCanvasHost
    DrawingCanvasSettings& settings() const override { return *settings_; }
    DrawingPageModel& page() override { return page_; }
    QWidget* widget() override { return this; }
    void publishLiveItem(const std::optional<DrawnItem>& item) override;
    // Repaints what the live part changed (see DrawingCanvasLayer).
    void requestRedraw() override;
    // Repaints the whole canvas and rebuilds its kept picture.
    void repaintAll();
    // `paced`: at most once per display frame (RepaintPacer), else at the next paint.
    void markForRepaint(const QRegion& region, bool paced = false);
    // What a paint shows of the canvas, over a part cleared to transparent (`replacing`: over
    // whatever the part holds, which goes).
    void paintCanvas(QPainter& painter, const DrawingCanvasFrame& shown, bool replacing = false);
    void giveUpSurfaceLater();
    // Whether the canvas's pixels go out through the surface now, and what follows from a change.
    void refreshPresenting();

    // A press of the window system's own hands the moves of the drag it starts to the reader.
    void beginReadingDrag(const QMouseEvent* press);
    // Hands the moves the reader took to the drag: all but the last straight to the pointer input,
    // the last as a move event of the canvas (which those who watch its moves see).
    void takeDragMoves();
    // Qt merges the moves that wait for the application into the last of them, before the press
    // among them reaches the canvas. While the canvas shows and takes input every move is kept:
    // those that came while the application was busy as a stroke began, before the reader took
    // the pointer, are the stroke's first corners.
    void keepEveryMove(bool keep);

    void handleToolChange(DrawingTool tool);
    SlideDeckLoader* deckLoader() const;
    void handleStorePagesChanged();
    void raisePageCount();
    void applyInputAttributes();

    QPointer<QScreen> screen_;
    QPointer<DrawingCanvasSettings> settings_;
    QPointer<BlackboardPagesStore> store_;
    DrawingCanvasGeometry geometry_;
    DrawingPageModel page_;
    DrawingHitTester hitTester_;
    DrawingItemFactory factory_;
    DrawingFadeLoop fadeLoop_;
    DrawingSelectionTool selection_;
    DrawingPolygonTool polygon_;
    DrawingTextEditor text_;
    DrawingPointerInput pointer_;

    bool isDrawingActive_ = false;
    bool acceptsEditingInput_ = false;
    int observedPageIndex_ = 0;
    bool dragging_ = false;
    // Takes the moves of a drag off Qt's connection (none where the platform offers no reader).
    std::unique_ptr<PointerDragReader> dragReader_;
    // While the moves the reader took are handed to the drag, what they change is gathered here and
    // repainted once for all of them.
    bool takingDragMoves_ = false;
    QRegion dragMovesRepaint_;
    bool keepsEveryMove_ = false;
    QPixmap backdrop_;
    DrawingCanvasLayer layer_;
    DrawingInkShape inkShape_;
    QRegion pendingRepaint_;
    RepaintPacer* pacer_;
    const OverlaySettingsProviding* haloSettings_ = nullptr;
    bool haloCompositing_ = true;
    QPointF haloCursor_;
    QRect haloBounds_;
    // While set, the store's change announcements come from this canvas's own draft, which
    // requestRedraw() repaints in part.
    bool publishingOwnDraft_ = false;

    std::unique_ptr<WindowSurface> surface_;
    SurfacePictures surfacePictures_;
    bool presentWaits_ = false;
    bool presenting_ = false;
    QTimer presentTimer_;
};
