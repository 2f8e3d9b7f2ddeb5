#include "ViewKit/DropShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal and one vertical box pass over the alpha channel of a premultiplied image.
void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int radius)
{
    if (radius <= 0)
        return;
    std::vector<float> line(static_cast<size_t>(std::max(width, height)));
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += (k >= 0 && k < length) ? at(i, k) : 0.0f;
            for (int j = 0; j < length; ++j) {
                line[static_cast<size_t>(j)] = sum * scale;
                const int add = j + radius + 1;
                const int drop = j - radius;
                sum += (add < length ? at(i, add) : 0.0f) - (drop >= 0 ? at(i, drop) : 0.0f);
            }
            for (int j = 0; j < length; ++j)
                at(i, j) = line[static_cast<size_t>(j)];
        }
    };
    pass(height, width, [&](int row, int col) -> float& { return alpha[static_cast<size_t>(row * width + col)]; });
    pass(width, height, [&](int col, int row) -> float& { return alpha[static_cast<size_t>(row * width + col)]; });
}

} // namespace

void DropShadow::paint(
    QPainter& painter, const QRectF& bounds, const Shadow& shadow, const std::function<void(QPainter&)>& content)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF area = bounds.adjusted(-shadow.blur, -shadow.blur, shadow.blur, shadow.blur).toAlignedRect();
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(area.width() * dpr))),
        std::max(1, static_cast<int>(std::ceil(area.height() * dpr))));

    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.translate(-area.topLeft());
        content(layerPainter);
    }

    if (shadow.color.alpha() > 0) {
        const int width = layer.width();
        const int height = layer.height();
        std::vector<float> alpha(static_cast<size_t>(width * height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            for (int x = 0; x < width; ++x)
                alpha[static_cast<size_t>(y * width + x)] = static_cast<float>(qAlpha(row[x]));
        }
        // Three box passes of radius r spread like a Gaussian with sigma² = r(r + 1).
        const double sigma = shadow.blur * dpr / 2.0;
        const int radius = static_cast<int>(std::lround(std::sqrt(sigma * sigma + 0.25) - 0.5));
        for (int i = 0; i < 3; ++i)
            boxBlurAlpha(alpha, width, height, radius);

        QImage shadowImage(pixels, QImage::Format_ARGB32_Premultiplied);
        shadowImage.setDevicePixelRatio(dpr);
        const QColor c = shadow.color;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(shadowImage.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float a = alpha[static_cast<size_t>(y * width + x)] / 255.0f * static_cast<float>(c.alphaF());
                const int a8 = std::clamp(static_cast<int>(std::lround(a * 255.0f)), 0, 255);
                row[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a8));
            }
        }
        painter.drawImage(area.topLeft() + shadow.offset, shadowImage);
    }
    painter.drawImage(area.topLeft(), layer);
}
