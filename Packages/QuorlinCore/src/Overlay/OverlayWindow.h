#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class HaloWindow;
class OverlaySettingsProviding;
class OverlayView;
struct HotkeyKeyPress;

// The pointer overlay of one display: a frameless, translucent, click-through window over the
// whole display, above ordinary windows, that never takes the focus and hosts one OverlayView.
// The application creates one per display (and again when the displays change), orders it front
// or out, and forwards the pointer, clicks and key captions to every window; each window keeps
// only what falls on its own display.
//
//     auto* overlay = new OverlayWindow(screen, &settings);   // settings outlives the window
//     overlay->show();
//     overlay->setSpotlightActive(spotlightOn && pointerIsHere);
//     overlay->updateCursor(globalPoint);   // or clearCursor() when the pointer is elsewhere
//     overlay->showClick(globalPoint, isLeft);
//     overlay->displayKeyPress(caption);
//     overlay->needsRedraw();               // after a settings change
//
// Points are global coordinates that grow upward from the bottom-left corner of the primary
// display (ScreenCoordinates), like the hotkey manager's pointer events. GUI thread only.
//
// Without a compositing manager, translucent pixels cannot be shown: the window then shows the
// halo as a solid ring and the spotlight over a picture of the screen, and logs that once per
// process. Such a picture must not hold our own windows. Given a way to picture the display
// without them, the spotlight takes its picture at once; else, while anyone holds
// holdForScreenPicture(), every overlay shows nothing, and the spotlight takes its picture only
// after the windows below had `screenPictureDelayMs` to repaint where the ring was (a program
// that repaints later still shows our old pixels in it).
//
// While the halo is all the window shows (no spotlight, laser, click or caption), a small window
// of its own (HaloWindow) shows the halo and follows the pointer, and this window paints nothing
// as the pointer moves; the moment anything else must show, this window draws the halo again and
// the small one leaves the screen.
//
// show() and hide() say whether the overlay may show (the application orders it in or out). An
// overlay that may show but has nothing to draw (the halo off or in its own window, no effect
// alive on its display) leaves the screen `idleUnmapDelayMs` later, so that no empty window of
// ours covers a display, and comes back the moment it has something to draw: isVisible() tells
// whether it is on the screen now, isOrderedIn() whether it may be.
class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    // A picture of a display without any window of ours in it, at the display's pixel ratio; null
    // where the platform cannot leave our windows out.
    using ScreenPicture = std::function<QPixmap(QScreen*)>;

    // `settings` must outlive the window.
    OverlayWindow(QScreen* screen, OverlaySettingsProviding* settings, ScreenPicture screenPicture = {});
    ~OverlayWindow() override;

    // The display's identifier: the key of per-display state.
    quint32 displayID() const;
    QScreen* targetScreen() const { return m_targetScreen; }
    OverlayView* overlayView() const { return m_overlayView; }
    // The display's frame in global y-up coordinates, as it was when the window was made.
    QRectF targetFrame() const { return m_targetFrame; }

    // The pointer at a global point: on this display when the point lies inside the frame (the
    // minimum edges count as inside, the maximum edges as outside).
    void updateCursor(const QPointF& globalPoint);
    // The pointer is not on this display.
    void clearCursor();
    void clearVisuals();
    // A click at a global point; ignored unless it lies on this display.
    void showClick(const QPointF& globalPoint, bool isLeft);
    // Redraws only when the flag changes. Without a compositor the spotlight comes on with its
    // picture of the screen, `screenPictureDelayMs` later.
    void setSpotlightActive(bool active);
    bool screenPicturePending() const { return m_pictureTimer.isActive(); }
    // Takes the spotlight's pending picture of the screen now (the timer's work).
    void takeScreenPicture();

    // The time the windows below get to repaint where an overlay stopped showing.
    static constexpr int screenPictureDelayMs = 150;
    // While the returned value lives, no overlay shows anything without a compositor.
    static std::shared_ptr<void> holdForScreenPicture();
    void displayKeyPress(const HotkeyKeyPress& press);
    void needsRedraw();

    // The next window made without a compositing manager logs that again (the notice is once
    // per process otherwise).
    static void forgetMissingCompositorNotice();

    // Whether a global point lies on this display (NSPointInRect sense).
    bool containsGlobalPoint(const QPointF& globalPoint) const;
    // The window that shows the halo alone (see above).
    HaloWindow* haloWindow() const { return m_haloWindow.get(); }
    // Another window of ours that repaints around the pointer anyway draws the halo into its own
    // picture (the drawing canvas while the pointer draws on it, the loupe around the pointer):
    // while any `carrier` says so, neither this window nor the halo's own window shows the halo,
    // so a move of the pointer moves no window of the halo's. A carrier lets go before it goes.
    void setHaloCarriedBy(const QObject* carrier, bool carried);
    bool haloCarriedElsewhere() const { return !m_haloCarriers.isEmpty(); }

    // Whether the application lets the overlay show (shown and not hidden since).
    bool isOrderedIn() const { return m_orderedIn; }
    // Whether the overlay would show the halo now, itself or through another window: it is ordered
    // in, the pointer is on its display, the halo is on and no spotlight hides it. A window that
    // carries the halo (setHaloCarriedBy) follows this through haloWantedChanged(), whichever of
    // the two came up first.
    bool wouldShowHalo() const;
    // How long an overlay with nothing to draw stays on the screen: a click, a caption or the
    // halo coming back soon finds it there, and the halo's own window is on the screen by then.
    static constexpr int idleUnmapDelayMs = 1000;
    // Whether the overlay waits to leave the screen; leaveScreenIfIdle() does it now (tests).
    bool idleUnmapPending() const { return m_idleTimer.isActive(); }
    void leaveScreenIfIdle();
    void setVisible(bool visible) override;

signals:
    // wouldShowHalo() changed; sent once the overlay has settled where the halo shows.
    void haloWantedChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The spotlight on, dimming `picture` of the screen (none: the screen itself).
    void showSpotlightOver(const QPixmap& picture);
    void refreshCompositing();
    void applyMask();
    static void applyEveryMask();
    // Hands the halo to its own window, or takes it back, after any change; then tells whether
    // it would show the halo (noteHaloWanted).
    void refreshHaloWindow();
    void placeHalo();
    void noteHaloWanted();
    // On the screen while ordered in and drawing something; off it a moment after it stops.
    void refreshScreenPresence();

    OverlayView* m_overlayView;
    QPointer<QScreen> m_targetScreen;
    QRectF m_targetFrame;
    ScreenPicture m_screenPicture;
    QTimer m_pictureTimer;
    std::shared_ptr<void> m_pictureHold;
    std::unique_ptr<HaloWindow> m_haloWindow;
    bool m_refreshingHalo = false;
    QList<const QObject*> m_haloCarriers;
    bool m_orderedIn = false;
    bool m_haloWanted = false;
    // Back on the screen but not yet shown by the server: the halo's own window stays meanwhile.
    bool m_awaitingExpose = false;
    QTimer m_idleTimer;
    // The native window the view's surface was made for.
    WId m_surfaceWindowId = 0;
};
