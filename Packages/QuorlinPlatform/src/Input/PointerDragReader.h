#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

#include <memory>

// Takes over the pointer's moves of a drag with the left button on a window of ours, on an X
// connection and a thread of its own: while it reads, the server sends the drag's moves there
// instead of to Qt's connection, and the application wakes once a display frame to take the moves
// that came meanwhile (every one of them, so that a fast stroke keeps its shape), not once for each
// move and again on Qt's reader thread. The release goes back to the window through Qt, as the
// server would have sent it, so that Qt ends the drag as ever; the moves before it are waiting to
// be taken by then. What the pointer does after the release (a click on another window at once)
// waits at the server until the reader has let go, and then goes where it would have gone.
//
// Points are the server's pixels within the window the drag began on. Calls come from the GUI
// thread, and so does movesArrived.
class PointerDragReader : public QObject {
    Q_OBJECT
public:
    struct Move {
        QPoint windowPoint;
        bool operator==(const Move&) const = default;
    };

    ~PointerDragReader() override = default;

    // Takes the moves of the drag that began on `window` (a native window of ours whose left button
    // press Qt just delivered). False when it cannot: Qt keeps delivering the moves.
    virtual bool begin(quint32 window) = 0;
    // Stops reading (the window goes away mid-drag); moves not taken yet are dropped.
    virtual void end() = 0;
    // Whether a drag's moves are being read (until its release was handed back to Qt).
    virtual bool isReading() const = 0;
    // The moves read since the last call, oldest first.
    virtual QList<Move> takeMoves() = 0;

    // The reader of the X11 desktop; none on fakes or without Qt's X connection.
    static std::unique_ptr<PointerDragReader> create();

signals:
    // Moves wait to be taken; at most once a display frame.
    void movesArrived();
};
