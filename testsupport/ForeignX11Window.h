#pragma once

#include <QColor>
#include <QList>
#include <QRect>

#include <memory>

// A window from an X connection of its own (not Qt's), as another program would own it: an
// override-redirect window whose background pixmap the server paints in four coloured quadrants,
// so no drawing race can leave it blank.
class ForeignX11Window {
public:
    // Top-left, top-right, bottom-left, bottom-right.
    static const QList<QColor>& quadrantColors();

    explicit ForeignX11Window(const QRect& rect, const QList<QColor>& colors = quadrantColors());
    // A translucent window (32-bit visual) filled with one premultiplied ARGB pixel.
    ForeignX11Window(const QRect& rect, QRgb premultipliedArgb);
    ~ForeignX11Window();

    bool isValid() const;
    // Puts it beneath every other window (window managers keep their frames below
    // override-redirect windows otherwise).
    void lower();
    quint32 windowId() const;
    // The colour expected at the centre of each quadrant, in root coordinates.
    QList<QPoint> quadrantCentres() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
