#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <QuorlinCaptureKit/Annotation/AnnotationBlurCache.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using AnnotationShapes::Overloaded;

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

void drawBlur(QPainter& painter, const AnnotationShapes::Blur& blur, const QImage& background,
    const QSizeF& imagePixelSize, AnnotationBlurCache* cache, quint64 generation)
{
    if (const auto patch = AnnotationRenderer::blurPatch(blur, background, imagePixelSize, cache, generation))
        painter.drawImage(QRectF(patch->pixels), patch->image);
}

} // namespace

std::optional<AnnotationRenderer::BlurPatch> AnnotationRenderer::blurPatch(const AnnotationShapes::Blur& blur,
    const QImage& background, const QSizeF& imagePixelSize, AnnotationBlurCache* cache, quint64 generation)
{
    const QRectF r = blur.frame.normalized().intersected(QRectF(QPointF(0, 0), imagePixelSize));
    if (r.isEmpty())
        return std::nullopt;
    const QRect pixels = r.toAlignedRect().intersected(background.rect());
    if (pixels.isEmpty())
        return std::nullopt;
    if (cache) {
        if (std::optional<QImage> cached = cache->find(generation, pixels, blur.radius))
            return BlurPatch { pixels, *cached };
    }
    QImage patch = gaussianBlur(background.copy(pixels), blur.radius);
    if (patch.isNull())
        return std::nullopt;
    if (cache)
        cache->insert(generation, pixels, blur.radius, patch);
    return BlurPatch { pixels, patch };
}

std::optional<AnnotationRenderer::ArrowGeometry> AnnotationRenderer::arrowGeometry(
    const QPointF& from, const QPointF& to, double lineWidth)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 1)
        return std::nullopt;
    const double angle = std::atan2(dy, dx);
    ArrowGeometry g;
    g.head = std::min(length * 0.5, std::max(14.0, lineWidth * 4));
    g.shaftEnd = to - 0.6 * g.head * QPointF(std::cos(angle), std::sin(angle));
    g.corner1 = to - g.head * QPointF(std::cos(angle - M_PI / 6), std::sin(angle - M_PI / 6));
    g.corner2 = to - g.head * QPointF(std::cos(angle + M_PI / 6), std::sin(angle + M_PI / 6));
    return g;
}

QFont AnnotationRenderer::textFont(double fontSize, QFont::Weight weight)
{
    QFont font = SystemFont::ofSize(12, weight);
    // Pixel sizes keep the text the same on the screen and in the saved copy whatever the DPI.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    return font;
}

QSizeF AnnotationRenderer::textSize(const QString& string, double fontSize, QFont::Weight weight)
{
    const QFontMetricsF metrics(textFont(fontSize, weight));
    return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), textFlags, string).size();
}

void AnnotationRenderer::draw(QPainter& painter, const AnnotationItem& item, const QImage& backgroundImage,
    const QSizeF& imagePixelSize, AnnotationBlurCache* cache, quint64 backgroundGeneration, Pass pass)
{
    using namespace AnnotationShapes;
    painter.save();
    QPen pen(item.color, item.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    std::visit(
        Overloaded {
            [&](const Brush& s) {
                if (s.points.size() < 2)
                    return;
                QPainterPath path(s.points.first());
                for (qsizetype i = 1; i < s.points.size(); ++i)
                    path.lineTo(s.points.at(i));
                painter.drawPath(path);
            },
            [&](const Arrow& s) {
                const std::optional<ArrowGeometry> g = arrowGeometry(s.from, s.to, item.lineWidth);
                if (!g)
                    return;
                if (pass != Pass::arrowHead)
                    painter.drawLine(s.from, g->shaftEnd);
                if (pass == Pass::arrowShaft)
                    return;
                QPainterPath head(s.to);
                head.lineTo(g->corner1);
                head.lineTo(g->corner2);
                head.closeSubpath();
                head.setFillRule(Qt::WindingFill);
                painter.fillPath(head, item.color);
            },
            [&](const Rect& s) {
                if (item.filled)
                    painter.fillRect(s.frame, item.color);
                else
                    painter.drawRect(s.frame);
            },
            [&](const Ellipse& s) {
                if (item.filled) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(item.color);
                }
                painter.drawEllipse(s.frame);
            },
            [&](const Line& s) { painter.drawLine(s.from, s.to); },
            [&](const Text& s) {
                painter.setFont(textFont(s.fontSize));
                painter.setPen(item.color);
                painter.drawText(QRectF(s.origin, textSize(s.string, s.fontSize)), textFlags, s.string);
            },
            [&](const Blur& s) { drawBlur(painter, s, backgroundImage, imagePixelSize, cache, backgroundGeneration); },
            [&](const Image& s) {
                if (s.frame.width() <= 1 || s.frame.height() <= 1)
                    return;
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(s.frame, s.image);
            },
        },
        item.shape);
    painter.restore();
}

QImage AnnotationRenderer::gaussianBlur(const QImage& input, double radius)
{
    if (input.isNull())
        return {};
    QImage image = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const double sigma = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    if (sigma < 0.01)
        return image;
    // The filter's radius is taken as the standard deviation; three of them hold 99.7 %.
    const int half = std::min(static_cast<int>(std::ceil(sigma * 3)), std::max(width, height));
    std::vector<float> kernel(static_cast<size_t>(2 * half + 1));
    float sum = 0;
    for (int i = -half; i <= half; ++i) {
        const float w = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[static_cast<size_t>(i + half)] = w;
        sum += w;
    }
    for (float& w : kernel)
        w /= sum;

    // Rows into a float buffer, then columns back into the image; indices clamp at the edges.
    std::vector<float> rows(static_cast<size_t>(width) * height * 4);
    std::vector<float> line(static_cast<size_t>(std::max(width, height)) * 4);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        float* out = rows.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = -half; k <= half; ++k) {
                const QRgb p = in[std::clamp(x + k, 0, width - 1)];
                const float w = kernel[static_cast<size_t>(k + half)];
                a += w * qAlpha(p);
                r += w * qRed(p);
                g += w * qGreen(p);
                b += w * qBlue(p);
            }
            float* o = out + static_cast<size_t>(x) * 4;
            o[0] = a;
            o[1] = r;
            o[2] = g;
            o[3] = b;
        }
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const float* src = rows.data() + (static_cast<size_t>(y) * width + x) * 4;
            std::copy(src, src + 4, line.data() + static_cast<size_t>(y) * 4);
        }
        for (int y = 0; y < height; ++y) {
            float acc[4] = { 0, 0, 0, 0 };
            for (int k = -half; k <= half; ++k) {
                const float* p = line.data() + static_cast<size_t>(std::clamp(y + k, 0, height - 1)) * 4;
                const float w = kernel[static_cast<size_t>(k + half)];
                for (int c = 0; c < 4; ++c)
                    acc[c] += w * p[c];
            }
            auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
            const int a = channel(acc[0]);
            reinterpret_cast<QRgb*>(result.scanLine(y))[x]
                = qRgba(std::min(channel(acc[1]), a), std::min(channel(acc[2]), a), std::min(channel(acc[3]), a), a);
        }
    }
    return result;
}
