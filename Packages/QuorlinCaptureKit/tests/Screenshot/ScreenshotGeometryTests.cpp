#include <QuorlinCaptureKit/Screenshot/ScreenshotGeometry.h>

#include <gtest/gtest.h>

namespace {

ScreenshotDisplay display(quint32 id, const QRectF& frame, qreal scale, QPoint nativeOrigin)
{
    ScreenshotDisplay d;
    d.id = id;
    d.frame = frame;
    d.scale = scale;
    d.nativeOrigin = nativeOrigin;
    return d;
}

// Main display A 1920×1080 at the origin; B 1920×1080 to its right. Global y-up points.
const QList<ScreenshotDisplay> sideBySide = {
    display(11, QRectF(0, 0, 1920, 1080), 1.0, QPoint(0, 0)),
    display(22, QRectF(1920, 0, 1920, 1080), 1.0, QPoint(1920, 0)),
};

} // namespace

TEST(ScreenshotGeometry, TheDisplayHoldingMostOfTheRectangleWins)
{
    struct Case {
        const char* label;
        QRectF rect;
        std::optional<qsizetype> expected;
    };
    const QList<QRectF> frames = { sideBySide[0].frame, sideBySide[1].frame };
    const Case cases[] = {
        { "70 % on B", QRectF(1920 - 300, 100, 1000, 200), 1 },
        { "70 % on A", QRectF(1920 - 700, 100, 1000, 200), 0 },
        { "equal parts: the first listed", QRectF(1920 - 500, 100, 1000, 200), 0 },
        { "outside every display", QRectF(5000, 5000, 100, 100), std::nullopt },
        { "touching an edge only", QRectF(0, 1080, 100, 100), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotGeometry::screenForCaptureRect(c.rect, frames), c.expected) << c.label;
}

TEST(ScreenshotGeometry, ARectangleAcrossTwoDisplaysIsClippedToTheChosenOne)
{
    const auto planned = ScreenshotGeometry::rectSource(QRectF(1920 - 300, 100, 1000, 200), sideBySide);
    ASSERT_TRUE(std::holds_alternative<ScreenshotSource>(planned));
    const auto& source = std::get<ScreenshotSource>(planned);
    EXPECT_EQ(source.display.id, 22u);
    // 700 points on B from its left edge; y flipped against B's height: 1080 - 300 = 780.
    EXPECT_EQ(source.sourceRect, QRectF(0, 780, 700, 200));
    EXPECT_EQ(source.nativeRect, QRect(1920, 780, 700, 200));
    EXPECT_EQ(source.pixelSize, QSize(700, 200));
}

TEST(ScreenshotGeometry, FailuresCarryTheirCodesAndTexts)
{
    struct Case {
        const char* label;
        QRectF rect;
        QList<ScreenshotDisplay> displays;
        int code;
        QString description;
    };
    const QList<ScreenshotDisplay> unknown = { display(0, QRectF(0, 0, 800, 600), 1.0, QPoint()) };
    const Case cases[] = {
        { "outside every display", QRectF(10, -500, 300, 200), sideBySide, 2,
            QStringLiteral("No display intersects {{10, -500}, {300, 200}}") },
        { "no displays at all", QRectF(10, 20, 300, 200), {}, 2,
            QStringLiteral("No display intersects {{10, 20}, {300, 200}}") },
        { "0.4 point high", QRectF(10, 20, 300, 0.4), sideBySide, 3,
            QStringLiteral("Invalid capture region {{10, 20}, {300, 0.4}}") },
        { "half a point wide at the edge", QRectF(1919.5, 20, 300, 200), { sideBySide[0] }, 3,
            QStringLiteral("Invalid capture region {{1919.5, 20}, {300, 200}}") },
        { "a display the service does not know", QRectF(10, 20, 300, 200), unknown, 4,
            QStringLiteral("Display 0 not found") },
    };
    for (const Case& c : cases) {
        const auto planned = ScreenshotGeometry::rectSource(c.rect, c.displays);
        ASSERT_TRUE(std::holds_alternative<ScreenshotError>(planned)) << c.label;
        EXPECT_EQ(std::get<ScreenshotError>(planned).code, c.code) << c.label;
        EXPECT_EQ(std::get<ScreenshotError>(planned).description, c.description) << c.label;
    }
}

TEST(ScreenshotGeometry, ASecondaryDisplayAboveAndLeftIsFlippedAgainstItsOwnHeight)
{
    // B (1280×1024) sits left of the main display and higher: its frame starts at y = 500.
    const QList<ScreenshotDisplay> displays = {
        display(1, QRectF(0, 0, 1920, 1080), 1.0, QPoint(0, 0)),
        display(2, QRectF(-1280, 500, 1280, 1024), 1.0, QPoint(-1280, -444)),
    };
    const auto planned = ScreenshotGeometry::rectSource(QRectF(-1000, 900, 200, 100), displays);
    ASSERT_TRUE(std::holds_alternative<ScreenshotSource>(planned));
    const auto& source = std::get<ScreenshotSource>(planned);
    EXPECT_EQ(source.display.id, 2u);
    // x: -1000 + 1280 = 280; y: 1024 - (900 - 500 + 100) = 524.
    EXPECT_EQ(source.sourceRect, QRectF(280, 524, 200, 100));
    EXPECT_EQ(source.nativeRect, QRect(-1000, 80, 200, 100));
}

TEST(ScreenshotGeometry, FractionalRectanglesGrowToWholePointsThenScale)
{
    const QList<ScreenshotDisplay> retina = { display(5, QRectF(0, 0, 1440, 900), 2.0, QPoint()) };
    const auto planned = ScreenshotGeometry::rectSource(QRectF(100, 100, 100.5, 40), retina);
    ASSERT_TRUE(std::holds_alternative<ScreenshotSource>(planned));
    const auto& source = std::get<ScreenshotSource>(planned);
    EXPECT_EQ(source.sourceRect.size(), QSizeF(101, 40));
    EXPECT_EQ(source.pixelSize, QSize(202, 80));
    EXPECT_EQ(source.nativeRect, QRect(200, 2 * (900 - 140), 202, 80));

    EXPECT_EQ(ScreenshotGeometry::integral(QRectF(0.2, 0.7, 10.1, 2.2)), QRectF(0, 0, 11, 3));
    EXPECT_EQ(ScreenshotGeometry::pixelSize(QSizeF(0.3, 0.3), 1.0), QSize(1, 1));
}

TEST(ScreenshotGeometry, AWholeDisplayIsItsFrameInPixels)
{
    const ScreenshotSource source
        = ScreenshotGeometry::displaySource(display(9, QRectF(1920, 0, 1280, 800), 2.0, QPoint(1920, 0)));
    EXPECT_EQ(source.pixelSize, QSize(2560, 1600));
    EXPECT_EQ(source.nativeRect, QRect(1920, 0, 2560, 1600));
}
