#include <QuorlinCore/Magnifier/ZoomLoupeLayout.h>

#include <gtest/gtest.h>

namespace {

ZoomLoupeLayout::Input input(const QPointF& cursorYUp, const QSize& image = QSize(2000, 1600))
{
    ZoomLoupeLayout::Input in;
    in.zoomFactor = 2.0;
    in.zoomRadius = 100.0;
    in.cursorLocal = cursorYUp;
    in.cursorOnScreen = true;
    in.viewSize = QSizeF(1000, 800);
    in.imageSize = image;
    return in;
}

} // namespace

TEST(ZoomLoupeLayout, FactorLabelHasOneDecimalAndTheTimesSign)
{
    const struct {
        qreal factor;
        const char16_t* label;
    } cases[] = { { 2.5, u"2.5×" }, { 2.0, u"2.0×" }, { 1.25, u"1.2×" }, { 10.0, u"10.0×" } };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomLoupeLayout::factorLabel(c.factor), QString::fromUtf16(c.label)) << c.factor;

    ZoomLoupeLayout::Input in = input(QPointF(500, 400));
    in.zoomFactor = 2.5;
    EXPECT_EQ(ZoomLoupeLayout::make(in).label, QString::fromUtf16(u"2.5×"));
}

TEST(ZoomLoupeLayout, CropsTheSquareUnderThePointerAtFrameScale)
{
    // The frame has twice the view's pixels; factor 2 and radius 100 show 100 view pixels, which
    // are 200 frame pixels. The pointer is 300 above the bottom: row 500 from the top.
    const ZoomLoupeLayout layout = ZoomLoupeLayout::make(input(QPointF(500, 300)));
    ASSERT_EQ(layout.kind, ZoomLoupeLayout::Kind::loupe);
    EXPECT_EQ(layout.loupeRect, QRectF(400, 400, 200, 200));
    EXPECT_EQ(layout.crop, QRect(900, 900, 200, 200));
    EXPECT_EQ(layout.cropTarget, layout.loupeRect);
    // The label's pill sits inside the loupe's lower-right part.
    EXPECT_DOUBLE_EQ(layout.pillRect.right(), layout.loupeRect.right() - 6);
    EXPECT_DOUBLE_EQ(layout.pillRect.bottom(), layout.loupeRect.bottom() - 8);
    EXPECT_TRUE(layout.pillRect.contains(layout.labelRect));
}

TEST(ZoomLoupeLayout, AtADisplayCornerTheCropKeepsItsPlaceInTheLoupe)
{
    struct Case {
        const char* name;
        QPointF cursorYUp;
        QRect crop;
        QRectF target;
    };
    const Case cases[] = {
        // Bottom-left corner: only the upper-right quarter of the loupe lies on the display.
        { "bottom-left", QPointF(0, 0), QRect(0, 1500, 100, 100), QRectF(0, 700, 100, 100) },
        // Top-right corner: the lower-left quarter.
        { "top-right", QPointF(1000, 800), QRect(1900, 0, 100, 100), QRectF(900, 0, 100, 100) },
        // Left edge, halfway up: the right half.
        { "left edge", QPointF(0, 400), QRect(0, 700, 100, 200), QRectF(0, 300, 100, 200) },
    };
    for (const Case& c : cases) {
        const ZoomLoupeLayout layout = ZoomLoupeLayout::make(input(c.cursorYUp));
        ASSERT_EQ(layout.kind, ZoomLoupeLayout::Kind::loupe) << c.name;
        EXPECT_EQ(layout.crop, c.crop) << c.name;
        EXPECT_EQ(layout.cropTarget, c.target) << c.name;
        // The rest of the circle keeps the dark fill: the loupe is larger than its image part.
        EXPECT_TRUE(layout.loupeRect.contains(layout.cropTarget)) << c.name;
        EXPECT_LT(layout.cropTarget.width() * layout.cropTarget.height(), 200.0 * 200.0) << c.name;
    }
}

TEST(ZoomLoupeLayout, BoxesAndNothing)
{
    // No frame yet: the loading box in the middle of the display, not at the pointer.
    const ZoomLoupeLayout loading = ZoomLoupeLayout::make(input(QPointF(10, 10), QSize()));
    EXPECT_EQ(loading.kind, ZoomLoupeLayout::Kind::loadingBox);
    EXPECT_EQ(loading.title, QStringLiteral("🔍 Preparing Zoom..."));
    EXPECT_EQ(loading.box, QRectF(240, 325, 520, 150));
    EXPECT_EQ(loading.borderColor, ZoomLoupeLayout::loadingBorderColor());

    ZoomLoupeLayout::Input failed = input(QPointF(10, 10));
    failed.errorMessage = QStringLiteral("Stream stopped: gone");
    const ZoomLoupeLayout error = ZoomLoupeLayout::make(failed);
    EXPECT_EQ(error.kind, ZoomLoupeLayout::Kind::errorBox);
    EXPECT_EQ(error.title, QStringLiteral("⚠️ Zoom Unavailable"));
    EXPECT_EQ(error.body, QStringLiteral("Stream stopped: gone"));
    EXPECT_EQ(error.borderColor, ZoomLoupeLayout::errorBorderColor());
    EXPECT_TRUE(error.box.contains(error.titleRect));
    EXPECT_TRUE(error.box.contains(error.bodyRect));

    ZoomLoupeLayout::Input away = input(QPointF(10, 10));
    away.cursorOnScreen = false;
    away.errorMessage = QStringLiteral("ignored");
    EXPECT_EQ(ZoomLoupeLayout::make(away).kind, ZoomLoupeLayout::Kind::nothing);
    EXPECT_TRUE(ZoomLoupeLayout::make(away).paintedBounds().isEmpty());
}
