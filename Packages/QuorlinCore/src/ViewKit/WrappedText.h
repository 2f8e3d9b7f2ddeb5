#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Multi-line text the way the floating windows draw it: word-wrapped at a width, hard line breaks
// kept, an extra line spacing between lines, aligned left or centred. Measuring and drawing share
// one layout, so what is measured is what is drawn.
class WrappedText {
public:
    WrappedText() = delete;

    struct Style {
        QFont font;
        qreal lineSpacing = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        // 0: as many lines as the text needs.
        int maxLines = 0;
    };

    // Width and height of the laid-out text at the given width (height without a line limit).
    static QSizeF measure(const QString& text, const Style& style, qreal width);
    // Number of lines the text takes at the given width.
    static int lineCount(const QString& text, const Style& style, qreal width);
    // Draws the text into the rectangle's width, starting at its top.
    static void draw(
        QPainter& painter, const QRectF& rect, const QString& text, const Style& style, const QColor& color);
};
