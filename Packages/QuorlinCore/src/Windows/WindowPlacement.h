#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Where a window of ours opens: wholly on one display's available area (the display less the
// panels the desktop reserves). A window larger than that area is made smaller to fit it, its
// minimum size kept as far as the area allows (a minimum larger than the area gives way to it);
// then its frame, the window manager's decorations included, is moved inside the area. Every
// editor, the preferences and the other document windows open through here, so that none of them
// lies partly off the display it was opened on.
class WindowPlacement {
public:
    struct Placement {
        QPoint framePosition; // top-left of the frame, the window manager's decorations included
        QSize size; // of the window's own contents
        QSize frameSize; // the contents with the decorations
        QRect frame() const { return QRect(framePosition, frameSize); }
    };

    // The frame the window manager is assumed to draw around a decorated window it has not
    // framed yet (title bar above, thin borders elsewhere): generous, so that the real one fits.
    static QMargins assumedDecorations();

    // `wanted` centred on `available`, made smaller to fit it (not below `minimum` while that fits).
    static Placement centred(
        const QRect& available, const QSize& wanted, const QSize& minimum = {}, const QMargins& decorations = {});
    // A frame where it is, or the nearest place inside `available`; also made smaller to fit.
    static Placement keptInside(const QRect& available, const QPoint& framePosition, const QSize& wanted,
        const QSize& minimum = {}, const QMargins& decorations = {});

    // The display's available area a window opens on: `screen`, else the primary display.
    static QRect availableArea(const QScreen* screen);
    // Sizes and moves `window` (not yet shown, or shown) centred on `screen`'s available area
    // (the primary display when null). `wanted` empty: the window's current size.
    static void centre(QWidget* window, const QScreen* screen = nullptr, const QSize& wanted = {});
    // Keeps `window` where it is, or moves (and shrinks) it onto the available area of the display
    // that holds most of it.
    static void keepOnItsDisplay(QWidget* window);

private:
    static QMargins decorationsOf(const QWidget* window);
    static QSize minimumOf(const QWidget* window);
    static void apply(QWidget* window, const Placement& placement);
};
