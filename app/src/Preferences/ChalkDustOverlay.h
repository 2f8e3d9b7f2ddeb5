#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QVector>

class QPainter;

// The faint chalk dust over the preferences' background: 420 one-point specks at fixed places
// for a size (no randomness, no animation), white at 1.2 % to 2 % opacity. The first speck sits
// at the origin. Drawn once per size into a cached picture.
class ChalkDustOverlay {
public:
    struct Speck {
        QPointF origin;
        qreal opacity;
    };
    static constexpr int speckCount = 420;

    // The specks for a canvas size; none for an empty size.
    static QVector<Speck> specks(const QSizeF& size);

    // Draws the dust over `size` at the given overall opacity, from a picture cached per size.
    void paint(QPainter& painter, const QSize& size, qreal opacity);

private:
    QPixmap cached_;
    QSize cachedSize_;
    qreal cachedRatio_ = 0;
};
