#include "Drawing/DrawingTestSupport.h"

#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
const QRectF fullFrame(0, 0, W, H);

// Normalized width that maps to `pixels` at the 1080-pixel side.
qreal px(qreal pixels)
{
    return pixels / H;
}

class SlideComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaClock::setSource([this] { return now; });
    }
    void TearDown() override { MediaClock::setSource({}); }

    QImage render(const QList<DrawnItem>& items, QColor background = Qt::white)
    {
        QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter painter(&image);
        SlideComposer::drawDrawings(items, fullFrame, painter);
        painter.end();
        return image;
    }

    static int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (test(image.pixelColor(x, y)))
                    ++count;
        return count;
    }

    double now = 1000;
};

bool isWhite(QColor c)
{
    return c.red() > 250 && c.green() > 250 && c.blue() > 250;
}

bool isDark(QColor c)
{
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

} // namespace

TEST(SlideComposerMapping, ScaleIsTheSmallerSideButAtLeastOne)
{
    EXPECT_EQ(SlideComposer::Mapping(QRectF(0, 0, 1920, 1080)).scale(), 1080);
    EXPECT_EQ(SlideComposer::Mapping(QRectF(0, 0, 1080, 1920)).scale(), 1080);
    EXPECT_EQ(SlideComposer::Mapping(QRectF(0, 0, 0.5, 0.5)).scale(), 1);
    // Stored y grows upward: the bottom-left of the slide is the rectangle's bottom-left.
    const SlideComposer::Mapping mapping(QRectF(100, 50, 400, 200));
    EXPECT_EQ(mapping.toLocal({ 0, 0 }), QPointF(100, 250));
    EXPECT_EQ(mapping.toLocal({ 1, 1 }), QPointF(500, 50));
    EXPECT_EQ(mapping.toWidth(0.5), 100);
}

TEST(SlideComposerMapping, DashLengthsFollowTheStrokeWidth)
{
    EXPECT_TRUE(SlideComposer::dashLengths(DrawLineStyle::solid, 10).isEmpty());
    EXPECT_EQ(SlideComposer::dashLengths(DrawLineStyle::dashed, 1), (QList<qreal> { 8, 5 }));
    EXPECT_EQ(SlideComposer::dashLengths(DrawLineStyle::dashed, 10), (QList<qreal> { 30, 20 }));
    EXPECT_EQ(SlideComposer::dashLengths(DrawLineStyle::dotted, 10), (QList<qreal> { 2, 18 }));
    EXPECT_EQ(SlideComposer::dashLengths(DrawLineStyle::dotted, 1), (QList<qreal> { 1, 4 }));
}

TEST_F(SlideComposerTest, MapsNormalizedItemsIntoTheRectangleWithYUp)
{
    TestItem box { DrawShape::rect({ 0.25, 0.25 }, { 0.5, 0.5 }) };
    box.filled = true;
    box.color = Qt::red;
    // A horizontal line near the top of the slide, 10.8 pixels wide (scale 1080, not 1920).
    TestItem line { DrawShape::line({ 0.1, 0.9 }, { 0.9, 0.9 }) };
    line.lineWidth = 0.01;
    const QImage image = render({ box.make(), line.make() });

    EXPECT_EQ(image.pixelColor(720, 675), QColor(Qt::red)); // x 480..960, y 540..810
    EXPECT_TRUE(isWhite(image.pixelColor(720, 500)));
    EXPECT_TRUE(isWhite(image.pixelColor(300, 675)));
    EXPECT_TRUE(isDark(image.pixelColor(960, 103)));
    EXPECT_TRUE(isDark(image.pixelColor(960, 112)));
    EXPECT_TRUE(isWhite(image.pixelColor(960, 115)));
    EXPECT_TRUE(isWhite(image.pixelColor(960, 100)));
}

TEST_F(SlideComposerTest, DashedAndDottedGapsAreEmpty)
{
    // Width 10: dashes of 30 with gaps of 20; dots of 2 with gaps of 18. Lines start at x = 100.
    TestItem dashed { DrawShape::line({ 100.0 / W, 0.75 }, { 1000.0 / W, 0.75 }) };
    dashed.lineWidth = px(10);
    dashed.lineStyle = DrawLineStyle::dashed;
    TestItem dotted { DrawShape::line({ 100.0 / W, 0.25 }, { 1000.0 / W, 0.25 }) };
    dotted.lineWidth = px(10);
    dotted.lineStyle = DrawLineStyle::dotted;
    const QImage image = render({ dashed.make(), dotted.make() });

    const int dashedY = 270;
    for (int dash = 0; dash < 5; ++dash) {
        const int start = 100 + dash * 50;
        EXPECT_TRUE(isDark(image.pixelColor(start + 15, dashedY))) << dash;
        for (int x = start + 31; x <= start + 48; ++x)
            EXPECT_TRUE(isWhite(image.pixelColor(x, dashedY))) << x;
    }
    const int dottedY = 810;
    for (int dot = 0; dot < 5; ++dot) {
        const int start = 100 + dot * 20;
        EXPECT_TRUE(isDark(image.pixelColor(start + 1, dottedY))) << dot;
        for (int x = start + 3; x <= start + 18; ++x)
            EXPECT_TRUE(isWhite(image.pixelColor(x, dottedY))) << x;
    }
}

TEST_F(SlideComposerTest, HighlighterMultipliesWithWhatIsBelow)
{
    TestItem marker { DrawShape::highlighter({ { 0.1, 0.5 }, { 0.9, 0.5 } }) };
    marker.color = Qt::yellow;
    const QImage onBlue = render({ marker.make() }, Qt::blue);
    const QColor c = onBlue.pixelColor(960, 540);
    // Multiply keeps blue's zero red and green; a plain blend would lift them towards yellow.
    EXPECT_LT(c.red(), 5);
    EXPECT_LT(c.green(), 5);
    EXPECT_NEAR(c.blue(), 255 * 0.68, 3);

    // Yellow on white stays a pale 32 % yellow.
    const QColor onWhite = render({ marker.make() }).pixelColor(960, 540);
    EXPECT_EQ(onWhite.red(), 255);
    EXPECT_NEAR(onWhite.blue(), 255 * 0.68, 3);
    // Width max(18, 4w): 18 pixels for a thin stroke.
    EXPECT_TRUE(isWhite(render({ marker.make() }).pixelColor(960, 551)));
    EXPECT_FALSE(isWhite(render({ marker.make() }).pixelColor(960, 547)));
}

TEST_F(SlideComposerTest, FadesWithTheMediaClockAndSkipsWhatIsGone)
{
    TestItem box { DrawShape::rect({ 0.4, 0.4 }, { 0.6, 0.6 }) };
    box.filled = true;
    box.createdAt = now - 2.8;
    box.lifetime = 3; // halfway through its fade
    const QColor half = render({ box.make() }).pixelColor(960, 540);
    EXPECT_NEAR(half.red(), 128, 3);

    box.createdAt = now - 3; // expired
    TestItem faint { DrawShape::rect({ 0.4, 0.4 }, { 0.6, 0.6 }) };
    faint.filled = true;
    faint.opacity = 0.0005;
    QImage blank(W, H, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(render({ box.make(), faint.make() }), blank);
    // Nothing to draw, nothing drawn.
    EXPECT_EQ(render({}), blank);
    // A polygon of one point and a brush without points draw nothing either.
    EXPECT_EQ(
        render({ TestItem { DrawShape::polygon({ { 0.5, 0.5 } }) }.make(), TestItem { DrawShape::brush({}) }.make() }),
        blank);
}

TEST_F(SlideComposerTest, LeavesThePainterAsItFoundIt)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(Qt::green, 3, Qt::DashDotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::cyan);
    painter.setOpacity(0.7);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setTransform(QTransform::fromTranslate(5, 7));
    painter.setClipRect(QRect(0, 0, 1500, 900));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(11);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, false);

    TestItem hatched { DrawShape::ellipse({ 0.1, 0.1 }, { 0.3, 0.3 }) };
    hatched.filled = true;
    hatched.fillStyle = DrawFillStyle::crossHatch;
    hatched.lineStyle = DrawLineStyle::dashed;
    TestItem marker { DrawShape::highlighter({ { 0.1, 0.5 }, { 0.9, 0.5 } }) };
    TestItem stamp { DrawShape::numberStamp({ 0.5, 0.5 }, 4, 0.03) };
    TestItem text { DrawShape::text({ 0.6, 0.6 }, "state", 0.03, std::nullopt) };
    SlideComposer::drawDrawings({ hatched.make(), marker.make(), stamp.make(), text.make() }, fullFrame, painter);

    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), QBrush(Qt::cyan));
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.7);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(5, 7));
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 1500, 900));
    EXPECT_EQ(painter.font(), font);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
}

TEST_F(SlideComposerTest, HatchFillsStayInsideTheShapeAndCrossHatchCoversMore)
{
    const QRect inside(700, 300, 400, 400); // of the box x 660..1140, y 270..810
    const auto coverage = [&](DrawFillStyle style, DrawLineStyle lineStyle = DrawLineStyle::solid) {
        TestItem box { DrawShape::rect({ 660.0 / W, 0.25 }, { 1140.0 / W, 0.75 }) };
        box.lineStyle = lineStyle;
        box.color = Qt::transparent; // no outline: only the fill shows
        box.fillColor = QColor(Qt::blue);
        box.filled = true;
        box.fillStyle = style;
        box.lineWidth = px(4);
        const QImage image = render({ box.make() });
        // Nothing outside the shape.
        EXPECT_EQ(countPixels(image, QRect(600, 200, 50, 700), [](QColor c) { return !isWhite(c); }), 0);
        return countPixels(image, inside, [](QColor c) { return c.blue() > 200 && c.red() < 128; });
    };
    const int solid = coverage(DrawFillStyle::solid);
    const int hachure = coverage(DrawFillStyle::hachure);
    const int crossHatch = coverage(DrawFillStyle::crossHatch);
    EXPECT_EQ(solid, inside.width() * inside.height());
    EXPECT_GT(hachure, solid / 20);
    EXPECT_LT(hachure, solid / 3);
    EXPECT_GT(crossHatch, hachure * 3 / 2);
    // Dashed items hatch with dashed lines.
    const int dashedHachure = coverage(DrawFillStyle::hachure, DrawLineStyle::dashed);
    EXPECT_LT(dashedHachure, hachure * 4 / 5);
    EXPECT_GT(dashedHachure, hachure / 3);
}

TEST_F(SlideComposerTest, HachureRunsAtFortyFiveDegreesRisingToTheRight)
{
    TestItem box { DrawShape::rect({ 0.25, 0.25 }, { 0.75, 0.75 }) };
    box.color = Qt::transparent;
    box.fillColor = QColor(Qt::blue);
    box.filled = true;
    box.fillStyle = DrawFillStyle::hachure;
    box.lineWidth = px(4); // hatch spacing 10.4, hatch width 1.92
    const QImage image = render({ box.make() });
    const auto blue
        = [&](int x, int y) { return image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 100; };
    // Find a hatch pixel, then follow the line up and to the right (screen y decreases).
    int x0 = 900;
    while (!blue(x0, 540))
        ++x0;
    for (int d = 1; d < 40; ++d)
        EXPECT_TRUE(blue(x0 + d, 540 - d) || blue(x0 + d + 1, 540 - d)) << d;
}

TEST_F(SlideComposerTest, ArrowHeadGrowsWithTheStrokeWidth)
{
    const auto arrowWithWidth = [&](qreal pixels) {
        TestItem arrow { DrawShape::arrow({ 0.1, 0.5 }, { 960.0 / W, 0.5 }) };
        arrow.lineWidth = px(pixels);
        return render({ arrow.make() });
    };
    // Head length max(10, 3w): 10 for w = 2, 18 for w = 6; probe 13 back and 4.5 off the shaft.
    EXPECT_TRUE(isWhite(arrowWithWidth(2).pixelColor(947, 535)));
    EXPECT_TRUE(isDark(arrowWithWidth(6).pixelColor(947, 535)));
    EXPECT_TRUE(isDark(arrowWithWidth(2).pixelColor(955, 539)));
}

TEST_F(SlideComposerTest, NumberStampIsAWhiteNumberOnADisc)
{
    TestItem stamp { DrawShape::numberStamp({ 0.5, 0.5 }, 8, px(40)) };
    stamp.color = Qt::red;
    const QImage image = render({ stamp.make() });
    EXPECT_EQ(image.pixelColor(960 - 35, 540), QColor(Qt::red));
    EXPECT_TRUE(isWhite(image.pixelColor(960 - 45, 540)));
    // The digit sits in the middle of the disc.
    EXPECT_GT(countPixels(image, QRect(945, 525, 30, 30), isWhite), 20);
    EXPECT_EQ(countPixels(image, QRect(960 - 39, 540 - 5, 6, 10), isWhite), 0);
}

TEST_F(SlideComposerTest, TextRisesFromItsOrigin)
{
    TestItem text { DrawShape::text({ 0.5, 0.5 }, "Hello", px(40), std::nullopt) };
    text.color = Qt::blue;
    const QImage image = render({ text.make() });
    const auto inked = [](QColor c) { return c.blue() > 150 && c.red() < 150; };
    EXPECT_GT(countPixels(image, QRect(960, 540 - 56, 110, 56), inked), 200);
    EXPECT_EQ(countPixels(image, QRect(900, 541, 300, 60), inked), 0);
    EXPECT_EQ(countPixels(image, QRect(900, 400, 59, 140), inked), 0);
}

TEST_F(SlideComposerTest, SinglePointStrokesAreDots)
{
    TestItem dot { DrawShape::brush({ { 0.5, 0.5 } }) };
    dot.lineWidth = 0.0005; // w = 0.54: a dot of diameter 4
    const QImage image = render({ dot.make() });
    EXPECT_TRUE(isDark(image.pixelColor(960, 540)));
    EXPECT_TRUE(isWhite(image.pixelColor(963, 540)));
}

TEST_F(SlideComposerTest, RecognizedShapeLooksLikeItsInnerShape)
{
    TestItem plain { DrawShape::rect({ 0.2, 0.2 }, { 0.6, 0.7 }) };
    plain.filled = true;
    plain.fillStyle = DrawFillStyle::hachure;
    plain.cornerRound = true;
    plain.lineWidth = px(6);
    plain.color = Qt::darkGreen;
    TestItem recognized = plain;
    recognized.shape = DrawShape::recognized(plain.shape, { { 0.1, 0.1 }, { 0.9, 0.9 } });
    EXPECT_EQ(render({ recognized.make() }), render({ plain.make() }));
}

TEST_F(SlideComposerTest, FilledRectangleWithoutFillColourUsesItsStrokeColour)
{
    TestItem box { DrawShape::rect({ 0.4, 0.4 }, { 0.6, 0.6 }) };
    box.color = Qt::magenta;
    box.filled = true;
    EXPECT_EQ(render({ box.make() }).pixelColor(960, 540), QColor(Qt::magenta));
}

TEST(SlideComposerFreehand, AClippedStrokeShowsInsideItsClipWhatTheWholeStrokeShows)
{
    // Three laps of a wobbling circle, each crossing the others, in translucent ink: a piece of the
    // path stroked twice, or a lap left out where it crosses the clip, would show.
    QList<QPointF> points;
    for (int i = 0; i <= 300; ++i) {
        const qreal angle = 2 * 3.14159265358979 * i / 100;
        const qreal radius = 150 + 25 * std::sin(angle * 2.5);
        points.append(QPointF(300 + radius * std::cos(angle), 250 + radius * std::sin(angle)));
    }
    const auto stroke = [&](const std::optional<QRect>& clip) {
        QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (clip)
            painter.setClipRect(*clip);
        painter.setPen(QPen(QColor(200, 30, 30, 128), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        SlideComposer::strokeSmoothFreehandPath(painter, points);
        painter.end();
        return image;
    };
    const QImage whole = stroke(std::nullopt);
    const struct {
        const char* name;
        QRect clip;
    } cases[] = {
        { "the stroke's end", QRect(QPointF(points.last()).toPoint() - QPoint(20, 20), QSize(40, 40)) },
        { "where the laps cross", QRect(120, 200, 90, 120) },
        { "a band across all of it", QRect(0, 230, 600, 40) },
        { "the stroke's start", QRect(QPointF(points.first()).toPoint() - QPoint(30, 30), QSize(60, 60)) },
        { "inside the loop, away from the ink", QRect(280, 230, 40, 40) },
    };
    for (const auto& c : cases) {
        const QImage clipped = stroke(c.clip);
        int differing = 0;
        for (int y = c.clip.top(); y <= c.clip.bottom(); ++y) {
            for (int x = c.clip.left(); x <= c.clip.right(); ++x)
                differing += clipped.pixel(x, y) != whole.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << c.name;
    }
}
