#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

// Another application's window under an area selector.
struct WindowEntry {
    // The window's frame in the selector view's coordinates (display-local points, origin at the
    // display's top-left corner); not clipped to the display.
    QRectF rect;
    // The owning application's name; empty when the window does not say.
    QString ownerName;
    // The application's icon, when the window has one.
    QImage icon;
};
