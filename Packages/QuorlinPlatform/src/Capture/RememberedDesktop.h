#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

// The desktop background as last seen where no window lay over it, in root coordinates: what the
// frame composer shows beneath our windows when no wallpaper pixmap is set. Pictures handed in
// and painted are Format_RGB32; `screen` is the whole X screen's size, and a change of it forgets
// everything seen before.
class RememberedDesktop {
public:
    // Keeps the pixels of `bare` (root coordinates, inside the picture) from a picture at `origin`.
    void remember(const QImage& image, const QPoint& origin, const QRegion& bare, const QSize& screen);
    // Paints what is known of `region` (root coordinates) into a picture at `origin`; answers the
    // part never seen.
    QRegion paint(QImage& image, const QPoint& origin, const QRegion& region, const QSize& screen) const;
    // Closes the small gaps of the remembered desktop (where a pointer halo lay) from the pixels
    // beside them in the same row, in the rows of `rows`; wide unknown parts stay unknown.
    void fillShortHoles(const QRect& rows, const QSize& screen);

    // Where the desktop has been seen.
    const QRegion& known() const { return known_; }

private:
    QImage picture_;
    QRegion known_;
};
