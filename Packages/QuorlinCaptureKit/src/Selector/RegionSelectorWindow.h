#pragma once

#include <QuorlinCaptureKit/Selector/RegionSelectorHintText.h>
#include <QuorlinCaptureKit/Selector/RegionSingleClickBehavior.h>
#include <QuorlinCaptureKit/Selector/SelectionResult.h>
#include <QuorlinCaptureKit/Selector/WindowEntry.h>
#include <QuorlinPlatform/Windows/DesktopWindowInfo.h>

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>

class RegionSelectorView;

// The area selector of one display: a frameless window over the whole display, above every other
// window, in which the user drags a rectangle, clicks a window or the display, picks a colour
// (Ctrl+C) or reads a code (Ctrl+A), or cancels (Escape). Alt held at the release asks for a
// recording, Ctrl held at the release for a 5-second delay.
//
// The caller builds one per display, sets `onComplete`, calls `present()` on each, hands each its
// frozen picture through `setBackgroundImage` as it arrives, acts on the first result of any of
// them and then closes them all. The window reports once through `onComplete` and hides itself;
// the caller owns it.
//
// The window takes the keyboard by a grab (not by focus), on the display under the pointer, so
// that the application the user works in stays the active one and receives none of the keys
// meant for the selector. The X server refuses the grab while the window is not mapped yet or
// while another grab is active (the shortcut's own key is still held): the window asks again
// until the server grants it, and lets go on every way out.
class RegionSelectorWindow : public QWidget {
    Q_OBJECT
public:
    std::function<void(const SelectionResult&)> onComplete;

    RegionSelectorWindow(QScreen* screen, RegionSingleClickBehavior singleClickBehavior, const QColor& accentColor,
        bool showsHandles, const RegionSelectorHintText& hintText);
    ~RegionSelectorWindow() override;

    QScreen* targetScreen() const { return targetScreen_; }
    RegionSelectorView* selectorView() const { return selectorView_; }

    // Shows the window over its display, above everything, and highlights the window under a
    // still pointer at once.
    void present();
    // The frozen picture of this display (for the background, the loupe, the colour pick and the
    // code reading). May come at any time after present().
    void setBackgroundImage(const QImage& image);

    // The windows of other applications on the screen, front-most first, as hover candidates.
    static QList<WindowEntry> collectWindowFrames(const QScreen* screen);
    // The same from a given window list: ordinary windows at least 40 points on each side that
    // meet the screen, leaving out this process's windows and any owned by "Quorlin"; rectangles
    // in the screen's view coordinates (`screenGeometry` in Qt's global points, `scale` the
    // screen's pixel ratio; window frames in X pixels).
    static QList<WindowEntry> windowEntries(
        const QList<DesktopWindowInfo>& windows, const QRect& screenGeometry, qreal scale, qint64 ownProcessId);

    // A rectangle of the view (display-local, y downwards) in global points (origin at the
    // bottom-left corner of the main display, y upwards).
    static QRectF globalRect(const QRectF& viewRect, const QRect& screenGeometry, qreal primaryHeight);

protected:
    void enterEvent(QEnterEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void report(const SelectionResult& result);
    // Takes the keyboard now or, when the server refuses, a moment later.
    void grabKeyboardSoon();
    void releaseKeyboardGrab();

    QPointer<QScreen> targetScreen_;
    QRect screenGeometry_;
    RegionSelectorView* selectorView_ = nullptr;
    QTimer* keyboardRetry_ = nullptr;
    int keyboardAttempts_ = 0;
    bool keyboardGrabbed_ = false;
};
