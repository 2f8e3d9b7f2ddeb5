#pragma once

#include <QWidget>

// A window that only shows things over the others: frameless, above ordinary windows, left alone
// by the window manager, and never taking a click or the focus.
inline constexpr Qt::WindowFlags clickThroughWindowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
    | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
    | Qt::NoDropShadowWindowHint;

// Readies a window made with `clickThroughWindowFlags`: clicks and keys go to the windows below,
// it shows without activating and outlives a close; it sits at `level` (a `WindowLevel`) on every
// workspace. A `translucent` window paints on a see-through background.
void makeClickThrough(QWidget* window, int level, bool translucent);
