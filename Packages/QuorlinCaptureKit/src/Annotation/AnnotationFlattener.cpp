#include <QuorlinCaptureKit/Annotation/AnnotationFlattener.h>

#include <QuorlinCaptureKit/Annotation/AnnotationPatchCache.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Layer = AnnotationPatchCache::Layer;

// Runs `work` over bands of rows [top, bottom) covering [0, height), on this thread and idle
// threads of the pool.
void forEachBand(int height, const std::function<void(int top, int bottom)>& work)
{
    constexpr int bandRows = 64;
    std::vector<int> tops;
    for (int top = 0; top < height; top += bandRows)
        tops.push_back(top);
    QtConcurrent::blockingMap(tops, [&](int top) { work(top, std::min(height, top + bandRows)); });
}

// What flattening does, in order: lay a run of patches (after copying the background, for the
// first), then let the painter draw one item.
struct Step {
    QList<Layer> layers;
    const AnnotationItem* drawnDirectly = nullptr;
};

} // namespace

QImage AnnotationFlattener::flatten(const QImage& backgroundImage, const QSizeF& imagePixelSize,
    const QList<AnnotationItem>& items, AnnotationPatchCache& patches, AnnotationBlurCache* blurs,
    quint64 backgroundGeneration)
{
    const int width = static_cast<int>(imagePixelSize.width());
    const int height = static_cast<int>(imagePixelSize.height());
    if (width < 1 || height < 1)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};

    QList<Step> steps(1);
    for (const AnnotationItem& item : items) {
        std::optional<QList<Layer>> layers;
        if (const auto* blur = std::get_if<AnnotationShapes::Blur>(&item.shape)) {
            layers.emplace();
            if (const auto patch
                = AnnotationRenderer::blurPatch(*blur, backgroundImage, imagePixelSize, blurs, backgroundGeneration)) {
                layers->append(Layer {
                    patch->pixels.topLeft(), patch->image.convertToFormat(QImage::Format_ARGB32_Premultiplied), {} });
            }
        } else {
            layers = patches.layers(item);
        }
        if (layers) {
            steps.last().layers += *layers;
        } else {
            steps.last().drawnDirectly = &item;
            steps.append(Step {});
        }
    }
    patches.keepOnly(items);

    // The background is the first layer as it stands: copied band by band, with no clear before.
    std::optional<QImage> source;
    if (backgroundImage.size() == image.size())
        source = backgroundImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        image.fill(Qt::transparent);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const size_t rowBytes = static_cast<size_t>(width) * 4;

    std::optional<QPainter> painter;
    auto beginPainter = [&] {
        if (painter)
            return;
        painter.emplace(&image);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    };
    if (!source) {
        beginPainter();
        painter->drawImage(QRectF(0, 0, width, height), backgroundImage);
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        const bool copy = i == 0 && source;
        if (copy || !step.layers.isEmpty()) {
            forEachBand(height, [&](int top, int bottom) {
                if (copy) {
                    for (int y = top; y < bottom; ++y)
                        std::memcpy(bits + y * stride, source->constScanLine(y), rowBytes);
                }
                const QRect clip(0, top, width, bottom - top);
                for (const Layer& layer : step.layers)
                    AnnotationPatchCache::layOver(bits, stride, clip, layer);
            });
        }
        if (step.drawnDirectly) {
            beginPainter();
            AnnotationRenderer::draw(
                *painter, *step.drawnDirectly, backgroundImage, imagePixelSize, blurs, backgroundGeneration);
        }
    }
    if (painter)
        painter->end();
    return image;
}
