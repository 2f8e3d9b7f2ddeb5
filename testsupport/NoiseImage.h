#pragma once

#include <QImage>
#include <QRandomGenerator>
#include <QSize>

// A picture of opaque random pixels, the same for the same seed: a desktop where every pixel
// differs from its neighbours, so that any pixel taken from the wrong place shows.
inline QImage noiseImage(const QSize& size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}
