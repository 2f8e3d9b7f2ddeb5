#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

// A long synthetic page for the scrolling-capture tests: bands of colour 100 rows high, each
// with lines of dark "words" of random widths, so every stretch of rows is unlike any other.
inline QImage scrollTestPage(int width, int height, quint32 seed = 7)
{
    QImage page(width, height, QImage::Format_RGB32);
    QPainter painter(&page);
    for (int y = 0; y < height; y += 100)
        painter.fillRect(0, y, width, 100, QColor::fromHsv((y / 100 * 47) % 360, 90, 245));
    QRandomGenerator random(seed);
    for (int line = 6; line + 8 < height; line += 20) {
        for (int x = 10; x < width - 20;) {
            const int w = 4 + int(random.bounded(26));
            if (random.bounded(10) < 8)
                painter.fillRect(x, line, std::min(w, width - 10 - x), 8, QColor(32, 32, 48));
            x += w + 3 + int(random.bounded(6));
        }
    }
    return page;
}

// A frame that shows `rows` rows of the page from `top`, below a fixed header of `header` rows.
inline QImage scrollTestFrame(const QImage& page, int top, int rows, int header = 0)
{
    QImage frame(page.width(), header + rows, QImage::Format_RGB32);
    QPainter painter(&frame);
    if (header > 0) {
        painter.fillRect(0, 0, page.width(), header, QColor(40, 70, 140));
        painter.fillRect(12, header / 3, page.width() / 3, header / 3, Qt::white);
    }
    painter.drawImage(QPoint(0, header), page, QRect(0, top, page.width(), rows));
    return frame;
}
