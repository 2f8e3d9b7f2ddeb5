#include <QuorlinCaptureKit/Annotation/AnnotationPatchCache.h>

#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using AnnotationShapes::Overloaded;

// Qt compares points and rectangles fuzzily; a patch must follow every change.
bool same(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool same(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

template <class Points> QRectF boundsOf(const Points& points)
{
    QPointF low = *points.begin();
    QPointF high = low;
    for (const QPointF& p : points) {
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    return QRectF(low, high);
}

QRectF boundsOf(std::initializer_list<QPointF> points)
{
    return boundsOf<std::initializer_list<QPointF>>(points);
}

// A box that holds every pixel the item can touch (checked after drawing), or nothing for the
// kinds that are not kept.
std::optional<QRectF> reachOf(const AnnotationItem& item)
{
    using namespace AnnotationShapes;
    const double stroke = std::max(item.lineWidth, 1.0) / 2 + 3;
    const std::optional<QRectF> box = std::visit(
        Overloaded {
            [&](const Brush& s) -> std::optional<QRectF> {
                if (s.points.isEmpty())
                    return std::nullopt;
                return boundsOf(s.points).adjusted(-stroke, -stroke, stroke, stroke);
            },
            [&](const Arrow& s) -> std::optional<QRectF> {
                const auto g = AnnotationRenderer::arrowGeometry(s.from, s.to, item.lineWidth);
                if (!g)
                    return std::nullopt;
                return boundsOf({ s.from, s.to, g->corner1, g->corner2 }).adjusted(-stroke, -stroke, stroke, stroke);
            },
            [&](const Rect& s) -> std::optional<QRectF> {
                return s.frame.normalized().adjusted(-stroke, -stroke, stroke, stroke);
            },
            [&](const Ellipse& s) -> std::optional<QRectF> {
                return s.frame.normalized().adjusted(-stroke, -stroke, stroke, stroke);
            },
            [&](const Line& s) -> std::optional<QRectF> {
                return boundsOf({ s.from, s.to }).adjusted(-stroke, -stroke, stroke, stroke);
            },
            [&](const Text& s) -> std::optional<QRectF> {
                if (s.string.isEmpty() || !std::isfinite(s.fontSize))
                    return std::nullopt;
                // Glyphs may overhang their advance box; the edge check below catches the rest.
                const double overhang = std::max(s.fontSize, 1.0) + 3;
                return QRectF(s.origin, AnnotationRenderer::textSize(s.string, s.fontSize))
                    .adjusted(-overhang, -overhang, overhang, overhang);
            },
            [&](const Blur&) -> std::optional<QRectF> { return std::nullopt; },
            [&](const Image&) -> std::optional<QRectF> { return std::nullopt; },
        },
        item.shape);
    if (!box || !std::isfinite(box->x()) || !std::isfinite(box->y()) || !std::isfinite(box->width())
        || !std::isfinite(box->height()))
        return std::nullopt;
    return box;
}

// The smallest rectangle holding every non-transparent pixel; empty when there is none.
QRect touchedPixels(const QImage& image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (row[last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// x × a / 255 on each byte, rounded as the painter's own blending rounds it.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

} // namespace

void AnnotationPatchCache::layOver(uchar* bits, qsizetype bytesPerLine, const QRect& clip, const Layer& layer)
{
    // Source-over on premultiplied pixels: an opaque patch pixel replaces, a transparent one keeps.
    const QRect area = QRect(layer.offset, layer.patch.size()).intersected(clip);
    if (area.isEmpty())
        return;
    auto blend = [&](int y, int left, int right) { // image pixels [left, right) of row y
        auto* d = reinterpret_cast<quint32*>(bits + y * bytesPerLine);
        const auto* s = reinterpret_cast<const quint32*>(layer.patch.constScanLine(y - layer.offset.y()))
            + (left - layer.offset.x());
        for (int x = left; x < right; ++x, ++s)
            d[x] = *s + byteMul(d[x], 255 - (*s >> 24));
    };
    if (layer.spans.isEmpty()) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            blend(y, area.left(), area.right() + 1);
        return;
    }
    const int firstRow = area.top() - layer.offset.y();
    auto span = std::lower_bound(
        layer.spans.cbegin(), layer.spans.cend(), firstRow, [](const Span& s, int row) { return s.y < row; });
    for (; span != layer.spans.cend() && span->y + layer.offset.y() <= area.bottom(); ++span) {
        const int left = std::max(area.left(), span->x + layer.offset.x());
        const int right = std::min(area.right() + 1, span->x + span->length + layer.offset.x());
        if (left < right)
            blend(span->y + layer.offset.y(), left, right);
    }
}

bool AnnotationPatchCache::drawsAlike(const AnnotationItem& a, const AnnotationItem& b)
{
    using namespace AnnotationShapes;
    if (a.color != b.color || a.lineWidth != b.lineWidth || a.filled != b.filled || a.shape.index() != b.shape.index())
        return false;
    return std::visit(Overloaded {
                          [&](const Brush& s) {
                              const QList<QPointF>& other = std::get<Brush>(b.shape).points;
                              return s.points.size() == other.size()
                                  && std::equal(s.points.begin(), s.points.end(), other.begin(),
                                      [](const QPointF& p, const QPointF& q) { return same(p, q); });
                          },
                          [&](const Arrow& s) {
                              const Arrow& o = std::get<Arrow>(b.shape);
                              return same(s.from, o.from) && same(s.to, o.to);
                          },
                          [&](const Rect& s) { return same(s.frame, std::get<Rect>(b.shape).frame); },
                          [&](const Ellipse& s) { return same(s.frame, std::get<Ellipse>(b.shape).frame); },
                          [&](const Line& s) {
                              const Line& o = std::get<Line>(b.shape);
                              return same(s.from, o.from) && same(s.to, o.to);
                          },
                          [&](const Text& s) {
                              const Text& o = std::get<Text>(b.shape);
                              return same(s.origin, o.origin) && s.string == o.string && s.fontSize == o.fontSize;
                          },
                          [&](const Blur& s) {
                              const Blur& o = std::get<Blur>(b.shape);
                              return same(s.frame, o.frame) && s.radius == o.radius;
                          },
                          [&](const Image& s) {
                              const Image& o = std::get<Image>(b.shape);
                              return same(s.frame, o.frame) && s.image.cacheKey() == o.image.cacheKey();
                          },
                      },
        a.shape);
}

bool AnnotationPatchCache::cacheable(const AnnotationItem& item)
{
    using namespace AnnotationShapes;
    if (std::holds_alternative<Blur>(item.shape) || std::holds_alternative<Image>(item.shape))
        return false;
    // A pen of a pixel or less is drawn segment by segment, blending over itself where the
    // segments meet: over a patch that would round differently.
    return std::holds_alternative<Text>(item.shape) || item.lineWidth > 1;
}

AnnotationPatchCache::Entry AnnotationPatchCache::makeEntry(const AnnotationItem& item)
{
    Entry entry;
    entry.item = item;
    if (const auto* arrow = std::get_if<AnnotationShapes::Arrow>(&item.shape);
        arrow && !AnnotationRenderer::arrowGeometry(arrow->from, arrow->to, item.lineWidth))
        return entry; // under a pixel: nothing to draw
    const std::optional<QRectF> reach = reachOf(item);
    if (!reach) {
        // Nothing drawn (an empty stroke or text) or a box that is not a number.
        entry.direct = true;
        return entry;
    }
    if (reach->width() * reach->height() > maximumPatchPixels || std::abs(reach->x()) > 1e6
        || std::abs(reach->y()) > 1e6) {
        entry.direct = true;
        return entry;
    }
    const QRect box = reach->toAlignedRect();
    using Pass = AnnotationRenderer::Pass;
    const QList<Pass> passes = std::holds_alternative<AnnotationShapes::Arrow>(item.shape)
        ? QList<Pass> { Pass::arrowShaft, Pass::arrowHead }
        : QList<Pass> { Pass::whole };
    for (const Pass pass : passes) {
        QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
        if (canvas.isNull()) {
            entry.direct = true;
            return entry;
        }
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-box.topLeft());
        AnnotationRenderer::draw(painter, item, QImage(), QSizeF(), nullptr, 0, pass);
        painter.end();
        const QRect touched = touchedPixels(canvas);
        if (touched.isEmpty())
            continue;
        if (touched.left() == 0 || touched.top() == 0 || touched.right() == canvas.width() - 1
            || touched.bottom() == canvas.height() - 1) {
            // The drawing may reach past the box: draw it directly instead.
            entry.layers.clear();
            entry.direct = true;
            entry.pixels = 0;
            return entry;
        }
        Layer layer { box.topLeft() + touched.topLeft(), canvas.copy(touched), {} };
        for (int y = 0; y < layer.patch.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(layer.patch.constScanLine(y));
            for (int x = 0; x < layer.patch.width();) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < layer.patch.width() && row[x] != 0)
                    ++x;
                layer.spans.append(Span { y, start, x - start });
            }
        }
        entry.layers.append(std::move(layer));
        entry.pixels += static_cast<qint64>(touched.width()) * touched.height();
    }
    return entry;
}

std::optional<QList<AnnotationPatchCache::Layer>> AnnotationPatchCache::layers(const AnnotationItem& item)
{
    if (!cacheable(item))
        return std::nullopt;
    auto it = entries_.find(item.id);
    if (it != entries_.end() && !drawsAlike(it->item, item)) {
        remove(item.id);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry entry = makeEntry(item);
        if (totalPixels_ + entry.pixels > maximumTotalPixels) {
            entry.layers.clear();
            entry.direct = true;
            entry.pixels = 0;
        }
        totalPixels_ += entry.pixels;
        it = entries_.insert(item.id, std::move(entry));
    }
    if (it->direct)
        return std::nullopt;
    return it->layers;
}

void AnnotationPatchCache::keepOnly(const QList<AnnotationItem>& items)
{
    QSet<QUuid> ids;
    for (const AnnotationItem& item : items)
        ids.insert(item.id);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (ids.contains(it.key())) {
            ++it;
        } else {
            totalPixels_ -= it->pixels;
            it = entries_.erase(it);
        }
    }
}

void AnnotationPatchCache::clear()
{
    entries_.clear();
    totalPixels_ = 0;
}

void AnnotationPatchCache::remove(const QUuid& id)
{
    const auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    totalPixels_ -= it->pixels;
    entries_.erase(it);
}
