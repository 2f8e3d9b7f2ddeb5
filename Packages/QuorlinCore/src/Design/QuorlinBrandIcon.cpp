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
    const int smallest = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int largest = r > g ? (r > b ? r : b) : (g > b ? g : b);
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
    const qsizetype stride = image.bytesPerLine();
    uchar* const bits = image.bits();

    // The background the edge reaches through background, 4-connected, cleared a row's run at a
    // time. A cleared pixel is transparent black, which is no background: it is never taken again.
    const auto clearable = [bits, stride](int x, int y) { return isBackground(bits + y * stride + qsizetype(x) * 4); };
    std::vector<std::pair<int, int>> seeds;
    seeds.reserve(static_cast<size_t>(2 * (w + h)));
    for (int x = 0; x < w; ++x) {
        seeds.emplace_back(x, 0);
        seeds.emplace_back(x, h - 1);
    }
    for (int y = 1; y <= h - 2; ++y) {
        seeds.emplace_back(0, y);
        seeds.emplace_back(w - 1, y);
    }
    while (!seeds.empty()) {
        const auto [x, y] = seeds.back();
        seeds.pop_back();
        if (!clearable(x, y))
            continue;
        int left = x;
        int right = x;
        while (left > 0 && clearable(left - 1, y))
            --left;
        while (right < w - 1 && clearable(right + 1, y))
            ++right;
        uchar* const row = bits + y * stride;
        std::fill(row + qsizetype(left) * 4, row + qsizetype(right + 1) * 4, uchar(0));
        // One seed per run of background above and below the run just cleared.
        for (const int next : { y - 1, y + 1 }) {
            if (next < 0 || next >= h)
                continue;
            bool inRun = false;
            for (int column = left; column <= right; ++column) {
                const bool open = clearable(column, next);
                if (open && !inRun)
                    seeds.emplace_back(column, next);
                inRun = open;
            }
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
