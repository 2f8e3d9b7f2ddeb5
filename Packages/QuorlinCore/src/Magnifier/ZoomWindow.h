#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>

class OverlayWindow;
class QTimer;
class ZoomLoupeLayout;
class DisplayFrameSource;
class ScreenCaptureManager;
class ZoomSettingsProviding;
class ZoomView;
class WindowSurface;

// The magnifier of one display: a transparent, click-through window just the size of what it shows
// (the loupe, or the loading or error box) that moves with the loupe over its display, hosts a
// ZoomView and owns the display's ScreenCaptureManager. The view keeps the display's size and
// coordinates; the window shows the part of it where the loupe is, so a pointer move costs the
// server and the compositing manager the loupe's pixels, not the display's. The application
// creates one per display, switches them with the zoom mode and feeds them the pointer in global
// y-up coordinates; only the window of the display that holds the pointer captures and draws.
//
// The window is one of the windows that show the pointer for the frame source, which leaves those
// out of the loupe's picture: the loupe never magnifies itself, and shows everything else the user
// sees beneath it, our stage and canvases included.
class ZoomWindow : public QWidget {
    Q_OBJECT
public:
    // `settings` must outlive the window. `source` replaces the platform's frame source (tests).
    ZoomWindow(QScreen* screen, ZoomSettingsProviding* settings, std::unique_ptr<DisplayFrameSource> source = nullptr);
    ~ZoomWindow() override;

    // The display's identifier: the key of per-display state.
    quint32 displayID() const;
    QScreen* targetScreen() const { return targetScreen_; }

    // Zoom mode on or off for this display.
    void setActive(bool active);
    // The pointer moved (or the application's pointer timer ticked); global y-up coordinates.
    void updateCursor(const QPointF& globalPoint);
    // The pointer is not on this display.
    void clearCursor();
    // Shows the window blank so that a screen recording can include it; a loupe in use takes the
    // pointer again at once and shows from its next frame on (the pointer need not move).
    void prepareForRecordingInclusion();
    // Final shutdown; afterwards nothing restarts the window. close() does it too.
    void prepareForClose();

    bool isActive() const { return isActive_; }
    // Whether the window has asked for the stream to run (not whether it runs).
    bool isCaptureRunning() const { return isCaptureRunning_; }
    bool hasPreparedForClose() const { return hasPreparedForClose_; }
    ZoomView* zoomView() const { return zoomView_; }
    // Where the window lies on its display (y down, the display's top-left at the origin).
    QRect placeOnDisplay() const { return placeOnDisplay_; }
    ScreenCaptureManager* captureManager() const { return captureManager_; }

    // The global y-up point of the pointer on the Qt pixel `qtPixel`: the pixel's centre, so that
    // the top row and the right column of a display still lie on it.
    static QPointF pointerLocation(const QPoint& qtPixel);
    // Where the pointer is now, global y-up; tests replace the system's pointer.
    void setMouseLocationSource(std::function<QPointF()> source);

    // Qt learns of the window's mapping from the server's notices, which moves leave unheard. The
    // window shows only while the magnifier uses it (active, its first picture in, not closed):
    // a show() at any other time does nothing.
    void setVisible(bool visible) override;

    // The pointer overlay of the same display. While the loupe shows around the pointer and the
    // overlay shows the halo, the loupe draws the halo itself, over the lens where the overlay
    // would show it, and the overlay leaves it out (OverlayWindow::setHaloCarriedBy): a move of
    // the pointer then moves the loupe's window alone, not the halo's window as well. Unset (or
    // gone): the overlay shows the halo as ever.
    void setHaloPartner(OverlayWindow* overlay);
    OverlayWindow* haloPartner() const;
    // Looks again whether the loupe carries the partner's halo. The loupe looks by itself whenever
    // what it shows changes (its picture, the box, shown or hidden) and whenever the partner says
    // whether it would show the halo (OverlayWindow::haloWantedChanged), in whichever order they
    // come up; callers may ask again after changing the overlay's settings.
    void refreshHaloCarriage();
    bool carriesHalo() const { return carriesHalo_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The display's frame in global y-up coordinates.
    QRectF targetFrame() const;
    // Whether the window may be on the screen: the magnifier uses it and its first picture is in.
    bool mayShow() const;
    // Whether the loupe should carry the partner's halo now.
    bool wantsToCarryHalo() const;
    // Takes the halo over or hands it back as wantsToCarryHalo() says; true when it refreshed the
    // view (and so put its picture out) to do it.
    bool applyHaloCarriage();
    // The part of the display the window covers now, in frame pixels: the stream's region of
    // interest.
    QRect lensArea() const;
    void syncCaptureState(bool shouldRun);
    void registerNativeWindow();
    // The window's shape for what the view paints now (none for the loupe).
    void applyMask();
    // Where the window goes for what the view paints: around the loupe or the box, on the display.
    QRect windowPlaceFor(const ZoomLoupeLayout& layout) const;
    // Moves the window there; with `withNextPicture`, the move waits for presentPicture() to send
    // it together with the picture drawn for the new place.
    void placeOnDisplay(const QRect& place, bool withNextPicture = false);
    // Puts the view where the window shows its part at placeOnDisplay_ (for Qt's painting).
    void placeView();
    // Sends a move that waits for a picture at once.
    void sendPendingMove();
    // Moves the window to what the view paints now, then repaints what changed.
    void refreshView();
    // Whether the window's pictures go out through its own surface, past Qt's painting.
    bool presentsOwnPictures() const;
    // Puts what the view shows under the window into it through the surface (a whole picture of
    // the window); waits for a free picture when none is.
    void presentPicture();

    ZoomView* zoomView_;
    QPointer<QScreen> targetScreen_;
    QRect lastKnownGeometry_;
    QRect placeOnDisplay_;
    ScreenCaptureManager* captureManager_;
    bool isActive_ = false;
    void showAfterFirstFrame();
    bool compositing_ = false;
    // Without a compositing manager the window maps only after the first picture came in: that
    // picture sees the desktop beneath the loupe while nothing of ours covers it yet.
    bool awaitsFirstFrame_ = false;
    QTimer* firstFrameWait_ = nullptr;
    bool isCaptureRunning_ = false;
    bool hasPreparedForClose_ = false;
    quint32 registeredWindowId_ = 0;
    // The window's own pictures: each paint through Qt's backing store costs a copy of the window,
    // its region bookkeeping and a wait for the server after each flush, at every frame the loupe
    // moves. Qt paints the window only where the surface is not available.
    std::unique_ptr<WindowSurface> surface_;
    bool presentWaits_ = false;
    // The window's place on the server lags placeOnDisplay_ until the next picture goes out.
    bool movePending_ = false;
    // Within updateCursor's move of the stream's rectangle, and whether a frame came with it.
    bool updatingCursor_ = false;
    bool frameCameWithCursor_ = false;
    std::function<QPointF()> mouseLocation_;
    QPointer<OverlayWindow> haloPartner_;
    bool carriesHalo_ = false;
    bool applyingHaloCarriage_ = false;
};
