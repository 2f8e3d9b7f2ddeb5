#pragma once

#include <QList>
#include <QPoint>
#include <QRectF>

#include <optional>

class QScreen;

// A display as the screenshot engine sees it.
struct ScreenshotDisplay {
    // The display identifier (DisplayIdentity); 0 when the display service does not know it.
    quint32 id = 0;
    // Global points, origin at the bottom-left corner of the main display, y upwards.
    QRectF frame;
    // Device pixels a point.
    qreal scale = 1.0;
    // The display's top-left corner in X pixels (root window coordinates); Qt keeps it unscaled.
    QPoint nativeOrigin;

    // Every screen Qt shows, in Qt's order (the primary first). GUI thread.
    static QList<ScreenshotDisplay> current();
    // The display of one screen; nothing for a null screen or one Qt no longer shows.
    static std::optional<ScreenshotDisplay> forScreen(const QScreen* screen);
};
