#pragma once

#include <QuorlinCore/Magnifier/LoupeLens.h>
#include <QuorlinCore/Magnifier/LoupeOverDesktop.h>
#include <QuorlinCore/Magnifier/ZoomLoupeLayout.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

class OverlaySettingsProviding;
class QTimer;
class ZoomSettingsProviding;

// Draws the magnifier over one display: the loupe around the pointer filled with the latest
// frame, magnified, or the loading or error box. It never takes mouse input. Its pointer
// coordinates are y-up, with the origin at the view's bottom-left corner.
class ZoomView : public QWidget {
    Q_OBJECT
public:
    // `settings` must outlive the view.
    explicit ZoomView(ZoomSettingsProviding* settings, QWidget* parent = nullptr);

    ZoomSettingsProviding* settings() const { return settings_; }

    QPointF cursorLocal() const { return cursorLocal_; }
    void setCursorLocal(const QPointF& point) { cursorLocal_ = point; }
    QPointF cursorGlobal() const { return cursorGlobal_; }
    void setCursorGlobal(const QPointF& point) { cursorGlobal_ = point; }
    bool cursorOnScreen() const { return cursorOnScreen_; }
    void setCursorOnScreen(bool onScreen) { cursorOnScreen_ = onScreen; }
    // The latest picture (null: none yet), the part of the display's frame it shows and the size
    // of that whole frame, in frame pixels.
    const QImage& frameImage() const { return frameImage_; }
    QRect frameArea() const { return frameArea_; }
    void setFrame(const QImage& image, const QRect& area, const QSize& frameSize);
    // A picture of the whole frame.
    void setFullScreenImage(const QImage& image) { setFrame(image, image.rect(), image.size()); }
    void clearFrame() { setFrame(QImage(), QRect(), QSize()); }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(const std::optional<QString>& message) { errorMessage_ = message; }

    // What the next paint draws, from the current state and settings.
    ZoomLoupeLayout layout() const;
    // The kind of what the next paint draws (layout().kind, without laying it out).
    ZoomLoupeLayout::Kind layoutKind() const;
    // Where the view paints now (as last announced by paintedRegionChanged; empty while not tracked).
    const QRegion& paintedRegion() const { return paintedRegion_; }
    // Whether refresh() works out and announces the painted region (on by default). Only a window
    // shaped to it needs it, and a round region costs as much to make as the loupe to paint.
    // Turning it on takes the current region without announcing it.
    void setTracksPaintedRegion(bool tracks);
    // Repaints what changed since the last call: the old drawing's place and the new one's.
    void refresh();
    // Announces aboutToRefresh() and refreshes: at once while repaints are not paced or the view
    // is not shown, else at most once a display frame. One that comes a frame (less a couple of
    // milliseconds) after the last refresh goes out at once; an earlier one waits for the next
    // request that does, or half a frame past the frame's end, when no request came (the pointer
    // came to rest).
    void requestRefresh();
    // Whether requested refreshes wait for the end of the display's frame (on by default; off
    // while the window's shape follows the loupe, which must not show the new shape over the old
    // picture).
    void setRepaintsPaced(bool paced);

    // Draws what the view shows under a window at `origin` (view coordinates) into `target` (32-bit
    // premultiplied, the window's device pixels with the target's device pixel ratio): every pixel
    // of it, clear where nothing is drawn, as a paint of the whole window would leave it. With
    // `holdsLastPicture`, the target's pixels are as this view's last drawing into the same memory
    // left them (the window's picture, handed out again): where the loupe keeps its size, place in
    // the window and label, only what moves with the pointer is drawn again (the lens and what
    // lies over it), the rest being as it was.
    void drawWindowPicture(QImage& target, const QPoint& origin, bool holdsLastPicture = false) const;
    // The same picture for an opaque window: every pixel of `target` (32-bit, the window's device
    // pixels) is what the screen shows there, the view's drawing over what lies beneath it. The
    // loupe lies over the desktop of the latest frame, unmagnified, the part of the window around
    // the circle showing that desktop as it is; the boxes and an empty window lie over black. A
    // compositing manager then copies the window as it is instead of blending it at every move,
    // and without one the window needs no shape. The loupe is drawn straight into the target in
    // one pass (LoupeOverDesktop), the same pixels as drawWindowPicture's laid over the desktop.
    void drawOpaqueWindowPicture(QImage& target, const QPoint& origin) const;
    // Whether the view paints for an opaque window (drawOpaqueWindowPicture) when Qt paints it.
    void setPaintsOpaque(bool opaque) { paintsOpaque_ = opaque; }
    // The pointer's halo of `settings` (none: no halo, the default), drawn over the loupe of an
    // opaque window's picture around the pointer, as the pointer overlay draws it with blending
    // (OverlayView::paintHalo): the loupe's window carries the overlay's halo this way.
    void setCarriedHalo(const OverlaySettingsProviding* settings) { carriedHalo_ = settings; }
    const OverlaySettingsProviding* carriedHalo() const { return carriedHalo_; }
    // Whether the last picture drawn with the carried halo shows it as its settings say now (not
    // before one is drawn, nor after its colour, size or opacity changed).
    bool carriedHaloDrawnAsSet() const;
    // Refreshes at once (aboutToRefresh, then refresh()), whatever the pace: for a change that
    // must show in this turn, before another window lets go of what this one now shows.
    void refreshNow();

signals:
    // A requested refresh goes out now: the window takes the loupe's place before the repaint, so
    // that the move and the new picture reach the server (and the compositing manager) together.
    void aboutToRefresh();
    // What the view paints now changed its place (empty: nothing painted). Without a compositing
    // manager the window shows only this region, or the rest of the display would turn black.
    void paintedRegionChanged(const QRegion& region);
    // A refresh went out: what the view shows may have changed.
    void refreshed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZoomLoupeLayout::Input layoutInput() const;
    void drawLoupe(QPainter& painter, const ZoomLoupeLayout& layout) const;
    // The loupe's whole picture (lens, rim and label) for `layout`: its size in device pixels and
    // where its top-left corner lies in the view.
    struct LoupePicturePlace {
        QSize size;
        QPoint corner;
    };
    static LoupePicturePlace loupePicturePlace(const ZoomLoupeLayout& layout, qreal ratio);
    // What a picture of the loupe holds that does not move with the pointer (the band around the
    // lens, the clear corners, the rim's opaque pixels and what lies beneath the label outside the
    // lens), and what a drawing over it works out again, for one size, place within a pixel and
    // label of the loupe in one place of one window's picture.
    struct KeptLoupe {
        // The picture drawn into: its memory, size and where the loupe lay in it.
        const uchar* bits = nullptr;
        qsizetype stride = 0;
        QSize pictureSize;
        QRect inPicture;
        // What the still pixels were drawn for.
        QSize box;
        QSizeF size;
        QPointF offset;
        qreal ratio = 0;
        QString label;
        QSizeF pillSize;
        QPointF pillOffset;
        QPoint labelAt;
        // The runs of the lens the fill works out again: the mask's coverage less the rim's
        // opaque pixels at each end (the rim's copy gives them whatever lies beneath).
        LoupeLens::Coverage runs;
        // The rim's copied spans that fall within those runs (drawn again after the fill).
        std::vector<LoupeLens::Span> rimCopied;
        // The pixels beneath the label that the fill does not reach, as they are before the label
        // goes over them (the label blends: drawn over its own last drawing it would darken).
        std::vector<LoupeLens::Span> backdrop;
        std::vector<QRgb> backdropPixels;
    };
    // Fills every pixel of `picture` (of loupePicturePlace()'s size) with the loupe's picture.
    // With `kept` (the window's picture), a kept loupe drawn for the same pieces is drawn over
    // (only what moves), else the whole picture is drawn and `kept` describes it afterwards (or
    // is reset where nothing can be kept).
    void composeLoupe(
        const ZoomLoupeLayout& layout, qreal ratio, QImage& picture, std::optional<KeptLoupe>* kept = nullptr) const;
    struct LoupePieces;
    struct LabelPicture;
    // What a picture of the loupe (of `pictureSize`, loupePicturePlace()'s) is made of for
    // `layout`: its round pieces and label for the loupe's places within a pixel, where the lens
    // and the label lie in it, and what the lens shows.
    struct LoupeParts {
        QPointF offset;
        const LoupePieces* pieces = nullptr;
        QPointF pillOffset;
        const LabelPicture* label = nullptr;
        QPoint labelAt;
        // The lens's top-left corner in the picture lies this many pixels in from each edge.
        int reach = 0;
        QSize lensSize;
        // The frame's pixels the lens shows (none: only the ground), and where they go in it.
        QImage source;
        QRectF sourceInLens;
        QRgb ground = 0;
    };
    LoupeParts loupeParts(const ZoomLoupeLayout& layout, qreal ratio, const QSize& pictureSize) const;
    // drawOpaqueWindowPicture for the loupe, its picture's top-left corner at `at` in the target
    // and at `corner` in the view.
    void drawLoupeOverDesktop(const ZoomLoupeLayout& layout, QImage& target, const QPoint& at, const QPoint& origin,
        const LoupePicturePlace& place) const;
    void drawCenterBox(QPainter& painter, const ZoomLoupeLayout& layout) const;
    // What the screen shows beneath a window at `origin` (view coordinates), the window's device
    // pixels: the latest frame's pixels, the nearest one where the frame does not reach; black
    // without a frame or with `overBlack`. Valid until the next call.
    const LoupeOverDesktop::Desktop& desktopBeneath(const QImage& target, const QPoint& origin, bool overBlack) const;
    // The last desktopBeneath, its tables kept for the next.
    mutable LoupeOverDesktop::Desktop desktop_;
    // The frame pixels the lens shows for `crop` (the part of the display the loupe covers): the
    // crop itself, or, where the latest picture does not hold all of it, the same size moved as
    // little as it takes into the picture.
    QRect cropHeldByFrame(const QRect& crop) const;

    ZoomSettingsProviding* settings_;
    QPointF cursorLocal_;
    QPointF cursorGlobal_;
    bool cursorOnScreen_ = false;
    QImage frameImage_;
    QRect frameArea_;
    QSize frameSize_;
    std::optional<QString> errorMessage_;
    QRect refreshedBounds_;
    QRegion paintedRegion_;
    bool tracksPaintedRegion_ = true;
    // The loupe's round mask and rim for its size and each half-pixel place within a pixel,
    // drawn once: the rasteriser hands antialiased shapes of this size to worker threads, which at
    // pointer rate costs far more than the drawing.
    struct LoupePieces {
        QSizeF size;
        QPointF offset;
        qreal ratio = 0;
        QImage mask;
        LoupeLens::Coverage coverage;
        QImage rim;
        // The rim's pixels over the picture composed beneath it (its origin at the rim's): copied
        // where they are opaque or the lens leaves the picture clear, else blended.
        LoupeLens::SplitSpans rimSpans;
        // The rim's pixels of rimSpans.copied and rimSpans.blended, packed (LoupeLens::packedPixels).
        std::vector<QRgb> rimCopiedPixels;
        std::vector<QRgb> rimBlendedPixels;
        // The lens and the rim laid over the desktop (LoupeOverDesktop).
        LoupeOverDesktop::Plan overDesktop;
    };
    const LoupePieces& loupePieces(const QSize& box, const QSizeF& size, const QPointF& offset, qreal ratio) const;
    mutable std::vector<LoupePieces> pieces_;
    // The loupe's whole picture (lens, rim and label) of the last paint, filled afresh at every
    // paint and drawn as one copy: a new one of this size at every pointer move would be mapped
    // and faulted in anew each time, and blending the lens, the rim's square and the label's one
    // after the other costs several times the copy.
    mutable QImage picture_;
    // The factor label in its pill, drawn once for its text, size, ratio and place within a pixel:
    // laying out and rasterising the text at every paint costs more than the rest of the label.
    struct LabelPicture {
        QString label;
        QSizeF pillSize;
        QPointF offset;
        qreal ratio = 0;
        QImage image;
        std::vector<LoupeLens::Span> spans;
        // The image's pixels of `spans`, packed.
        std::vector<QRgb> pixels;
    };
    const LabelPicture& labelPicture(const ZoomLoupeLayout& layout, const QPointF& offset, qreal ratio) const;
    mutable std::vector<LabelPicture> labels_;
    // What a picture of the halo depends on in its settings.
    struct HaloLook {
        qreal radius = 0;
        QRgb color = 0;
        qreal opacity = 0;
        bool operator==(const HaloLook&) const = default;
    };
    static HaloLook haloLookOf(const OverlaySettingsProviding& settings);
    // The carried halo drawn once for its look, ratio and the pointer's place within a pixel.
    struct HaloPicture {
        HaloLook look;
        qreal ratio = 0;
        QPointF within;
        // Where the picture's top-left corner lies from the pointer's pixel (view coordinates).
        QPoint fromPixel;
        QImage image;
        std::vector<LoupeLens::Span> spans;
        std::vector<QRgb> pixels;
    };
    const HaloPicture& haloPicture(qreal ratio) const;
    mutable std::vector<HaloPicture> halos_;
    const OverlaySettingsProviding* carriedHalo_ = nullptr;
    // What `picture`, just drawn whole for a loupe of `box` with `pieces` but not yet its label
    // (at `labelAt`), keeps for drawings over it; none where the rim's soft edge reaches past the
    // lens's runs.
    static std::optional<KeptLoupe> keptLoupe(const QSize& box, const LoupePieces& pieces, const LabelPicture& label,
        const QPoint& labelAt, int reach, const QSize& lensSize, const QImage& picture);
    // What the window's picture kept of the last loupe drawn into it (none: draw it whole).
    mutable std::optional<KeptLoupe> kept_;
    // The lens of the last opaque window's picture drawn in one pass, kept for the next: a loupe that
    // follows the pointer keeps its columns' places and weights (its source is the frame of that
    // picture, taken anew before it is read again).
    mutable std::optional<LoupeLens::LensRows> lens_;
    // The view's own drawing of an opaque window's picture, before it goes over the desktop, where
    // the loupe is not drawn in one pass (the boxes, and a loupe cut between device pixels).
    mutable QImage windowPicture_;
    bool paintsOpaque_ = false;
    // Requested refreshes go out at most once per display frame.
    QTimer* refreshTimer_;
    QElapsedTimer sinceRefresh_;
    bool paced_ = true;
};
