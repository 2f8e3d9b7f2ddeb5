#include "Design/QuorlinBrandIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int artworkSize = 512;

QImage loadArtwork()
{
    QSvgRenderer renderer(QStringLiteral(":/quorlin/icons/AppIcon.svg"));
    if (renderer.isValid()) {
        QImage image(artworkSize, artworkSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::windowIcon().pixmap(artworkSize).toImage();
    return {};
}

bool isBackground(const uchar* pixel)
{
    const int r = pixel[0];
    const int g = pixel[1];
    const int b = pixel[2];
    const int smallest = std::min({r, g, b});
    const int largest = std::max({r, g, b});
    return smallest >= 210 && largest - smallest < 35;
}

}  // namespace

QImage QuorlinBrandIcon::transparentImage()
{
    // The launch asks for a dozen sizes in a row (window, tray, theme icons): the artwork is made
    // once for them and kept in the pixmap cache, which lets the megabyte go while the
    // application rests in the tray (the cache is emptied once windows hid); a later call makes
    // it again. The cache belongs to the GUI thread: elsewhere the artwork is made for the call.
    const bool guiThread = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!guiThread)
        return transparentEdgeBackground(loadArtwork());
    static const QString key = QStringLiteral("QuorlinBrandIcon/transparent");
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached.toImage();
    QImage image = transparentEdgeBackground(loadArtwork());
    if (!image.isNull())
        QPixmapCache::insert(key, QPixmap::fromImage(image));
    return image;
}

QImage QuorlinBrandIcon::image(int size)
{
    const QImage source = transparentImage();
    if (source.isNull() || size <= 0)
        return source;
    return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage QuorlinBrandIcon::transparentEdgeBackground(const QImage& input)
{
    if (input.isNull() || input.height() < 2)
        return input;
    // Red, green, blue, alpha bytes per pixel, alpha premultiplied.
    QImage image = input.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int w = image.width();
    const int h = image.height();

    std::vector<bool> visited(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    std::vector<std::pair<int, int>> stack;
    stack.reserve(static_cast<size_t>(2 * (w + h)));
    for (int x = 0; x < w; ++x) {
        stack.emplace_back(x, 0);
        stack.emplace_back(x, h - 1);
    }
    for (int y = 1; y <= h - 2; ++y) {
        stack.emplace_back(0, y);
        stack.emplace_back(w - 1, y);
    }

    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= w || y >= h)
            continue;
        const size_t index = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        if (visited[index])
            continue;
        visited[index] = true;
        uchar* pixel = image.scanLine(y) + static_cast<ptrdiff_t>(x) * 4;
        if (!isBackground(pixel))
            continue;
        std::fill(pixel, pixel + 4, uchar(0));
        stack.emplace_back(x + 1, y);
        stack.emplace_back(x - 1, y);
        stack.emplace_back(x, y + 1);
        stack.emplace_back(x, y - 1);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
