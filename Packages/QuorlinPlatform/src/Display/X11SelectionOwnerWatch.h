#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

// Follows the owner of one selection of our X screen (a manager's: the compositing manager's, the
// tray's) over a connection of its own, read on the GUI thread when it has something: XFixes
// reports each new owner and each owner that ended, and `changed` runs for each. A connection that
// breaks reports once more, so that whoever relied on it looks for itself again. Qt's own
// connection is left alone.
class X11SelectionOwnerWatch {
public:
    // The selection is `prefix` followed by the screen's number ("_NET_WM_CM_S" → "_NET_WM_CM_S0").
    X11SelectionOwnerWatch(const QByteArray& prefix, std::function<void()> changed);
    ~X11SelectionOwnerWatch();
    X11SelectionOwnerWatch(const X11SelectionOwnerWatch&) = delete;
    X11SelectionOwnerWatch& operator=(const X11SelectionOwnerWatch&) = delete;

    // Whether reports come (the server answered and the connection holds).
    bool isWatching() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
