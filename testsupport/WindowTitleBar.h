#pragma once

// What the window manager shows in a window's title bar, read from the screen: whether a title is
// drawn whole or shortened ("Qu…in") for want of room. For the end-to-end tests on X11, under a
// window manager that draws title bars.

#include "TestEnvironment.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace QuorlinTest {

// How much light text the title bar above a window's inner rectangle `inner` holds in `screen`:
// between the window manager's icon and its buttons, how far each pixel is brighter than that row
// of the bar (which shades from top to bottom only), summed. A title the bar had to shorten holds
// less than the same title drawn whole, wherever it is placed (a sum of coverage does not change
// with the sub-pixel place of the text, as its outermost columns do). Nothing when the rectangle
// leaves no bar to read.
inline std::optional<qint64> titleInk(const QImage& screen, const QRect& inner)
{
    const int left = inner.left() + 24;
    const int right = std::min(inner.right() - 72, screen.width() - 1);
    if (right <= left || inner.top() < 20 || left < 0)
        return std::nullopt;
    qint64 ink = 0;
    for (int y = inner.top() - 18; y < inner.top() - 2; ++y) {
        // The bar's brightness in this row: that of most of its columns.
        QList<int> row;
        for (int x = left; x <= right; ++x)
            row.append(qGray(screen.pixel(x, y)));
        QList<int> sorted = row;
        std::sort(sorted.begin(), sorted.end());
        const int bar = sorted.at(sorted.size() / 2);
        for (const int gray : row)
            ink += std::max(0, gray - bar - 16);
    }
    return ink;
}

// The screen as the X server shows it, the window manager's frames and other programs' windows
// included.
inline QImage screenPicture()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

// The title bar's ink of `title` drawn whole: on a wide window of the test's own, focused as an
// alert is when it comes. Nothing when that window did not come to the front.
inline std::optional<qint64> wholeTitleInk(const QString& title)
{
    QWidget reference;
    reference.setWindowTitle(title);
    reference.resize(800, 200);
    reference.show();
    reference.activateWindow();
    if (!QTest::qWaitForWindowActive(&reference, loadedMachineCeilingMs))
        return std::nullopt;
    // The window manager draws the focused bar after it gave the focus.
    QTest::qWait(500);
    return titleInk(screenPicture(), QRect(reference.mapToGlobal(QPoint(0, 0)), reference.size()));
}

} // namespace QuorlinTest
