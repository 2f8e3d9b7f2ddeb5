#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The seven line icons of the lecture and capture tiles, drawn in code. Each draws into a canvas
// of the given size whose top-left corner is the painter's origin, on a 24 × 24 grid whose unit is
// the canvas width ÷ 24; stroke widths, dashes and the full-frame corners are in points and do not
// scale. The tiles give a 16 × 16 canvas.
struct SunIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};

struct MagnifierIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};

struct PenIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};

struct CropIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};

struct WindowCaptureIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};

struct FullFrameIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};

struct ScrollIcon {
    static void draw(QPainter& painter, const QSizeF& canvas, const QColor& color);
};
