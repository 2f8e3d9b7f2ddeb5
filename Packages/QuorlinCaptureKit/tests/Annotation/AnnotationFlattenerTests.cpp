#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationPatchCache.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>
#include <functional>

namespace {

using namespace AnnotationShapes;

// A background with detail in every channel, so that any difference in blending shows.
QImage background(int width, int height, bool translucent = false)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = translucent ? 40 + (x * 7 + y * 3) % 216 : 255;
            row[x] = qPremultiply(qRgba((x * 3) % 256, (y * 5) % 256, random.bounded(256), alpha));
        }
    }
    return image;
}

// Flattening as the painter alone does it: the background, then every item drawn in turn.
QImage drawnItemByItem(const AnnotationEditorModel& model)
{
    QImage image = model.backgroundImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.detach();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const AnnotationItem& item : model.items())
        AnnotationRenderer::draw(painter, item, model.backgroundImage(), model.imagePixelSize());
    painter.end();
    return image;
}

// The largest difference of one channel between two pictures of one size, and where.
struct Difference {
    int largest = 0;
    QPoint where;
    qsizetype pixels = 0;
};

Difference difference(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x])
                continue;
            ++d.pixels;
            for (int shift = 0; shift < 32; shift += 8) {
                const int delta
                    = std::abs(static_cast<int>((ra[x] >> shift) & 0xff) - static_cast<int>((rb[x] >> shift) & 0xff));
                if (delta > d.largest) {
                    d.largest = delta;
                    d.where = QPoint(x, y);
                }
            }
        }
    }
    return d;
}

AnnotationItem item(const AnnotationShape& shape, const QColor& color, double lineWidth = 4, bool filled = false)
{
    AnnotationItem result;
    result.shape = shape;
    result.color = color;
    result.lineWidth = lineWidth;
    result.filled = filled;
    return result;
}

Brush scribble(const QPointF& start, int points, double step)
{
    Brush brush;
    for (int i = 0; i < points; ++i)
        brush.points.append(start + QPointF(i * step, (i % 7) * 5.3 - (i % 3) * 2.1));
    return brush;
}

QImage gradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 90, 120 + (x + y) % 136));
    return image;
}

struct AnnotationFlattenTest : ::testing::Test {
    FakeAnnotationSettings settings;

    std::unique_ptr<AnnotationEditorModel> make(const QImage& image)
    {
        return std::make_unique<AnnotationEditorModel>(QStringLiteral("/tmp/flatten.png"), image, settings);
    }

    // `tolerance`: the largest difference allowed in a channel.
    void expectSameAsDrawnItemByItem(const AnnotationEditorModel& model, const char* name, int tolerance = 0)
    {
        const QImage flat = model.renderFlatten();
        const QImage reference = drawnItemByItem(model);
        ASSERT_EQ(flat.size(), reference.size()) << name;
        ASSERT_EQ(flat.format(), QImage::Format_ARGB32_Premultiplied) << name;
        const Difference d = difference(flat, reference);
        if (tolerance > 0) {
            EXPECT_LE(d.largest, tolerance) << name;
            EXPECT_LE(d.pixels, flat.width() * flat.height() / 1000) << name;
            return;
        }
        EXPECT_EQ(d.pixels, 0) << name << ": " << d.pixels << " pixels differ, by up to " << d.largest << " at ("
                               << d.where.x() << ", " << d.where.y() << ")";
    }
};

} // namespace

// Flattening lays cached patches of the items over the background; the pixels must be those of
// drawing every item in turn, whatever the kind, colour, width, position (whole or fractional,
// partly outside the picture) and the background's transparency.
TEST_F(AnnotationFlattenTest, GivesThePixelsOfDrawingEveryItemInTurn)
{
    const QColor red(255, 59, 48);
    const QColor halfBlue(0, 90, 255, 128);
    const struct Case {
        const char* name;
        QList<AnnotationItem> items;
        // Glyphs that overlap blend over each other where they do, which over a patch rounds
        // differently: by one level at most, at a few pixels.
        int tolerance = 0;
    } cases[] = {
        { "brush", { item(scribble({ 20.3, 40.7 }, 60, 4), red), item(scribble({ 30, 60 }, 40, 3.7), halfBlue, 9.5) } },
        { "brush of one point and a hairline",
            { item(Brush { { QPointF(50, 50) } }, red), item(scribble({ 10, 120 }, 30, 5), red, 0.5) } },
        { "arrows at every angle",
            [&] {
                QList<AnnotationItem> arrows;
                for (int i = 0; i < 12; ++i) {
                    const double angle = i * M_PI / 6 + 0.1;
                    const QPointF from(150.5, 110.25);
                    arrows.append(item(Arrow { from, from + 90 * QPointF(std::cos(angle), std::sin(angle)) },
                        i % 2 ? red : halfBlue, 2 + i % 5));
                }
                return arrows;
            }() },
        { "short and tiny arrows",
            { item(Arrow { { 10, 10 }, { 18, 13 } }, red), item(Arrow { { 30, 30 }, { 30.5, 30 } }, red) } },
        { "rectangles",
            { item(Rect { QRectF(20.5, 20.25, 120, 70) }, red),
                item(Rect { QRectF(60, 50, 90, 40) }, halfBlue, 6, true),
                item(Rect { QRectF(200, 150, -60, -50) }, red, 3) } },
        { "ellipses",
            { item(Ellipse { QRectF(30.3, 25, 150, 90) }, red, 5),
                item(Ellipse { QRectF(80, 60, 70, 50) }, halfBlue, 4, true) } },
        { "lines",
            { item(Line { { 5, 5 }, { 250, 170.5 } }, red, 7),
                item(Line { { 240, 10 }, { 12.5, 160 } }, halfBlue, 1) } },
        { "text",
            { item(Text { { 12.5, 20.25 }, QStringLiteral("Look here 12"), 28 }, red),
                item(Text { { 40, 90 }, QStringLiteral("Wavy AVAWffi\nsecond line"), 19 }, halfBlue) } },
        { "text with overlapping glyphs", { item(Text { { 100, 140 }, QStringLiteral("한국어 텍스트"), 24 }, red) },
            1 },
        { "blur",
            { item(Blur { QRectF(30.5, 20.5, 120, 80), 6 }, Qt::transparent),
                item(Blur { QRectF(200, 150, 100, 100), 15 }, Qt::transparent) } },
        { "pictures",
            { item(Image { gradientPicture(40, 30), QRectF(20, 20, 40, 30) }, Qt::transparent),
                item(Image { gradientPicture(80, 60), QRectF(100.5, 60.25, 61.3, 45) }, Qt::transparent) } },
        { "reaching past the edges",
            { item(Rect { QRectF(-20, -15, 80, 60) }, red, 8), item(Ellipse { QRectF(220, 140, 90, 80) }, red, 4),
                item(Arrow { { 200, 100 }, { 270, 190 } }, red, 5),
                item(Text { { 230, -10 }, QStringLiteral("Edge"), 30 }, red) } },
        { "larger than a patch", { item(Ellipse { QRectF(-2000, -1000, 2300, 1200) }, halfBlue, 12) } },
        { "everything overlapping, in order",
            { item(Rect { QRectF(40, 40, 160, 100) }, halfBlue, 4, true),
                item(Blur { QRectF(60, 50, 80, 60), 8 }, Qt::transparent), item(scribble({ 30, 70 }, 50, 4), red, 6),
                item(Image { gradientPicture(50, 50), QRectF(90, 60, 50, 50) }, Qt::transparent),
                item(Arrow { { 20, 150 }, { 180, 60 } }, halfBlue, 5),
                item(Text { { 50, 80 }, QStringLiteral("On top"), 26 }, red) } },
    };
    for (const bool translucent : { false, true }) {
        for (const Case& c : cases) {
            auto model = make(background(260, 180, translucent));
            for (const AnnotationItem& i : c.items)
                model->addItem(i);
            expectSameAsDrawnItemByItem(*model, c.name, c.tolerance);
            // The second flatten lays the kept patches.
            expectSameAsDrawnItemByItem(*model, c.name, c.tolerance);
        }
    }
}

// A patch follows its item: a move, a new colour, a crop or an undo never shows a stale one.
TEST_F(AnnotationFlattenTest, PatchesFollowChangesToTheirItems)
{
    auto model = make(background(300, 200));
    model->addItem(item(scribble({ 20, 40 }, 30, 4), Qt::red));
    model->addItem(item(Text { { 30, 100 }, QStringLiteral("Hello"), 24 }, Qt::blue));
    model->addItem(item(Arrow { { 200, 20 }, { 260, 90 } }, Qt::green, 5));
    expectSameAsDrawnItemByItem(*model, "first");

    const struct Change {
        const char* name;
        std::function<void(AnnotationEditorModel&)> apply;
    } changes[] = {
        { "moved by a fraction",
            [](AnnotationEditorModel& m) {
                AnnotationItem moved = m.items().at(0);
                moved.shape = shiftedShape(moved.shape, 0.25, 0);
                m.replaceItem(0, moved);
            } },
        { "new colour",
            [](AnnotationEditorModel& m) {
                AnnotationItem recoloured = m.items().at(1);
                recoloured.color = Qt::magenta;
                m.replaceItem(1, recoloured);
            } },
        { "new text",
            [](AnnotationEditorModel& m) {
                AnnotationItem edited = m.items().at(1);
                std::get<Text>(edited.shape).string = QStringLiteral("Hello, world");
                m.replaceItem(1, edited);
            } },
        { "wider",
            [](AnnotationEditorModel& m) {
                AnnotationItem wider = m.items().at(2);
                wider.lineWidth = 11;
                m.replaceItem(2, wider);
            } },
        { "cropped", [](AnnotationEditorModel& m) { m.applyCrop(QRectF(15.5, 10, 250, 170)); } },
        { "undone", [](AnnotationEditorModel& m) { m.undo(); } },
        { "redone", [](AnnotationEditorModel& m) { m.redo(); } },
    };
    for (const Change& change : changes) {
        change.apply(*model);
        expectSameAsDrawnItemByItem(*model, change.name);
    }
}

TEST(AnnotationPatchCache, KeepsOnlyTheDocumentsItemsAndTellsChangesApart)
{
    AnnotationPatchCache cache;
    const AnnotationItem a = item(Rect { QRectF(10, 10, 50, 40) }, Qt::red);
    const AnnotationItem b = item(Line { { 0, 0 }, { 40, 30 } }, Qt::red);
    ASSERT_TRUE(cache.layers(a).has_value());
    ASSERT_TRUE(cache.layers(b).has_value());
    EXPECT_EQ(cache.layers(a)->size(), 1);
    EXPECT_EQ(cache.size(), 2);
    EXPECT_GT(cache.totalPixels(), 0);
    cache.keepOnly({ b });
    EXPECT_EQ(cache.size(), 1);
    cache.keepOnly({});
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.totalPixels(), 0);

    // Blurs and pictures are drawn directly; an arrow keeps its shaft and head apart.
    EXPECT_FALSE(cache.layers(item(Blur { QRectF(0, 0, 10, 10), 3 }, Qt::transparent)).has_value());
    EXPECT_FALSE(cache.layers(item(Image { gradientPicture(4, 4), QRectF(0, 0, 4, 4) }, Qt::transparent)).has_value());
    EXPECT_EQ(cache.layers(item(Arrow { { 0, 0 }, { 100, 0 } }, Qt::red))->size(), 2);
    EXPECT_TRUE(cache.layers(item(Arrow { { 0, 0 }, { 1, 0 } }, Qt::red))->isEmpty());

    // Exact comparison: Qt's own comparison of points would call a tiny move the same.
    AnnotationItem moved = a;
    moved.shape = Rect { QRectF(10 + 1e-9, 10, 50, 40) };
    EXPECT_FALSE(AnnotationPatchCache::drawsAlike(a, moved));
    EXPECT_TRUE(AnnotationPatchCache::drawsAlike(a, a));
    AnnotationItem refilled = a;
    refilled.filled = true;
    EXPECT_FALSE(AnnotationPatchCache::drawsAlike(a, refilled));
}
