#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

// Moves one small window of ours with the pointer on the input monitor's own thread, without
// waking the application: while only that window follows the pointer, a move costs the server one
// configure request and us nothing more. The monitor holds the pointer back from pointerMoved
// meanwhile; it reports the place it held back before any key, click or scroll it reports, and
// once following ends, so that whoever reads those reports sees the pointer where it was.
//
// Following ends by itself, and the pointer is reported again as usual, the moment the pointer
// leaves `pointerBounds` (a move the window alone cannot show: an edge of its display comes near,
// or another display).
//
//     follower->follow({ window, windowTopLeft - pointer, boundsWithinTheDisplay });
//     const std::optional<QPoint> held = follower->stopFollowing(); // where it moved the window last
//
// All points are root-window pixels (Qt's global coordinates at a scale factor of 1). Calls come
// from the GUI thread.
class PointerFollower {
public:
    struct FollowedWindow {
        quint32 window = 0;
        // The window's top-left corner less the pointer.
        QPoint offset;
        // Pointer places the window follows to (inclusive).
        QRect pointerBounds;
        bool operator==(const FollowedWindow&) const = default;
    };

    virtual ~PointerFollower() = default;
    // Starts following (or follows anew) from now on; false when it cannot.
    virtual bool follow(const FollowedWindow& window) = 0;
    // Stops following. Returns the pointer the window was last moved to when that pointer was not
    // reported yet (it is reported soon after, through the usual signal, unless the pointer moved
    // on and its newer place is reported first); empty when following had ended already or
    // nothing was held back.
    virtual std::optional<QPoint> stopFollowing() = 0;
};
