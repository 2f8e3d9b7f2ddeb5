#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

// A terminal pager's window for the scrolling-capture tests: numbered lines (as `seq` prints
// them) in a monospace font on white, one line a row of `lineHeight` pixels, and below them the
// prompt line that stays while the lines scroll. Lines differ only in a few digits at the left,
// the rest of every row is blank: a shift by whole lines lays rows of digits over each other.
struct ScrollPagerFixture {
    static constexpr int width = 260;
    static constexpr int lineHeight = 14;
    static constexpr int visibleLines = 24;
    static constexpr int viewHeight = visibleLines * lineHeight;
    static constexpr int frameHeight = viewHeight + lineHeight;

    // The text of line i (from 0); the default is the line's number from 1.
    std::function<QString(int)> text = [](int i) { return QString::number(i + 1); };
    int lines = 300;

    // All lines, one tall picture.
    QImage page() const
    {
        QImage image(width, lines * lineHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(QColor(20, 20, 20));
        for (int i = 0; i < lines; ++i)
            painter.drawText(QRect(4, i * lineHeight, width - 8, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text(i));
        return image;
    }

    // The prompt row at the bottom of the window.
    static QImage prompt()
    {
        QImage image(width, lineHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(QRect(4, 0, width - 8, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(":"));
        return image;
    }

    // The window with the page scrolled `top` pixels.
    static QImage frame(const QImage& page, int top) { return joined(page, top, top + viewHeight); }

    // What a seamless joined picture of the page from `top` down to `bottom` looks like: those
    // rows, and the prompt once below them.
    static QImage joined(const QImage& page, int top, int bottom)
    {
        QImage image(width, bottom - top + lineHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0), page, QRect(0, top, width, bottom - top));
        painter.drawImage(0, bottom - top, prompt());
        return image;
    }

private:
    static QFont font()
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(11);
        font.setHintingPreference(QFont::PreferFullHinting);
        return font;
    }
};
