#include "Support/LanguageScope.h"

#include <QuorlinCore/Design/ColorComparison.h>
#include <QuorlinCore/Design/LectureChromeColors.h>
#include <QuorlinCore/Design/QuorlinBrandIcon.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Design/SparkleShape.h>

#include <gtest/gtest.h>

#include <QPainter>

TEST(QuorlinPalette, DrawingPaletteIsSixSwatchesOnTheDigitKeys)
{
    const QList<DrawingColorPaletteItem>& palette = QuorlinPalette::drawingColorPalette();
    ASSERT_EQ(palette.size(), 6);
    const QList<QColor> colors{QuorlinPalette::swatchBlack(),  QuorlinPalette::swatchRed(),
                               QuorlinPalette::swatchBlue(),   QuorlinPalette::swatchOrange(),
                               QuorlinPalette::swatchGreen(),  QuorlinPalette::swatchWhite()};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(palette[i].key, QString::number(i + 1));
        EXPECT_EQ(palette[i].id(), palette[i].key);
        EXPECT_EQ(palette[i].color, colors[i]);
        EXPECT_FALSE(isVisuallyEqual(palette[i].color, QuorlinPalette::swatchYellow(), 0.01));
    }
    LanguageScope scope;
    scope.setPreferred({"en"});
    EXPECT_EQ(palette[3].displayName(), QStringLiteral("Orange"));
    scope.setPreferred({"ko"});
    EXPECT_EQ(palette[3].displayName(), QStringLiteral("주황"));
}

TEST(QuorlinPalette, TokensKeepTheirValues)
{
    EXPECT_TRUE(isVisuallyEqual(QuorlinPalette::accent(), QColor::fromRgbF(0.392f, 0.494f, 0.89f), 0.001));
    EXPECT_TRUE(isVisuallyEqual(QuorlinPalette::hotRed(), QColor::fromRgbF(0.902f, 0.298f, 0.216f), 0.001));
    EXPECT_TRUE(isVisuallyEqual(QuorlinPalette::textDim(), QColor::fromRgbF(1, 1, 1, 0.55f), 0.001));
}

TEST(LectureChromeColors, DarkAndLightSets)
{
    const LectureChromeColors dark = LectureChromeColors::resolve(LectureChromeTheme::dark);
    const LectureChromeColors light = LectureChromeColors::resolve(LectureChromeTheme::light);
    EXPECT_EQ(dark.panel, QuorlinPalette::toolbarPanel());
    EXPECT_EQ(dark.tray, QuorlinPalette::toolbarTray());
    EXPECT_TRUE(isVisuallyEqual(dark.primary, QColor::fromRgbF(1, 1, 1, 0.94f), 0.001));
    EXPECT_DOUBLE_EQ(light.primary.alphaF(), 1.0);
    EXPECT_TRUE(isVisuallyEqual(light.secondary, QColor::fromRgbF(0.105f, 0.118f, 0.145f, 0.68f), 0.001));
    QColor accent = QuorlinPalette::accent();
    accent.setAlphaF(0.36f);
    EXPECT_TRUE(isVisuallyEqual(light.selectedStroke, accent, 0.001));
    EXPECT_TRUE(isVisuallyEqual(light.panel, QColor::fromRgbF(0.96f, 0.965f, 0.972f, 0.96f), 0.001));
}

TEST(ColorComparison, ToleranceIsStrictPerChannel)
{
    const QColor base = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    const struct {
        QColor other;
        bool equal;
    } cases[] = {
        {QColor::fromRgbF(0.505f, 0.5f, 0.5f, 1.0f), true},
        {QColor::fromRgbF(0.52f, 0.5f, 0.5f, 1.0f), false},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.98f), false},
        {QColor::fromHsvF(0.0f, 0.0f, 0.5f), true},  // another colour model, converted first
        {QColor(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isVisuallyEqual(base, c.other, 0.01), c.equal) << c.other.name(QColor::HexArgb).toStdString();
}

TEST(QuorlinBrandIcon, EdgeBackgroundIsClearedButEnclosedLightAreasStay)
{
    // White border, an orange ring, white inside the ring.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(5, 5, 10, 10), QColor(240, 140, 40));
        painter.fillRect(QRect(8, 8, 4, 4), Qt::white);
    }
    const QImage cleared = QuorlinBrandIcon::transparentEdgeBackground(image);
    EXPECT_EQ(qAlpha(cleared.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cleared.pixel(4, 10)), 0);
    EXPECT_EQ(cleared.pixelColor(6, 6), QColor(240, 140, 40));
    EXPECT_EQ(cleared.pixelColor(10, 10), QColor(Qt::white));

    // A light channel from the top edge that goes down, along and back up again: reached to its
    // end; a light pixel walled in beside it stays.
    QImage channel(9, 9, QImage::Format_RGB32);
    channel.fill(QColor(240, 140, 40));
    const QList<QPoint> path { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 1, 6 }, { 1, 7 }, { 2, 7 },
        { 3, 7 }, { 4, 7 }, { 5, 7 }, { 6, 7 }, { 7, 7 }, { 7, 6 }, { 7, 5 }, { 7, 4 }, { 7, 3 }, { 7, 2 }, { 6, 2 } };
    for (const QPoint& point : path)
        channel.setPixelColor(point, Qt::white);
    channel.setPixelColor(4, 4, Qt::white);
    const QImage opened = QuorlinBrandIcon::transparentEdgeBackground(channel);
    for (const QPoint& point : path)
        EXPECT_EQ(qAlpha(opened.pixel(point)), 0) << point.x() << "," << point.y();
    EXPECT_EQ(opened.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_EQ(opened.pixelColor(2, 2), QColor(240, 140, 40));
}

TEST(QuorlinBrandIcon, BackgroundThresholds)
{
    const struct {
        QColor border;
        bool cleared;
    } cases[] = {
        {QColor(210, 210, 210), true},
        {QColor(209, 230, 230), false},  // smallest channel below 210
        {QColor(250, 250, 215), false},  // spread of 35
        {QColor(250, 250, 216), true},
    };
    for (const auto& c : cases) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(c.border);
        const QImage cleared = QuorlinBrandIcon::transparentEdgeBackground(image);
        EXPECT_EQ(qAlpha(cleared.pixel(1, 1)) == 0, c.cleared) << c.border.name().toStdString();
    }
    EXPECT_TRUE(QuorlinBrandIcon::transparentEdgeBackground(QImage()).isNull());
    QImage oneRow(5, 1, QImage::Format_RGB32);
    oneRow.fill(Qt::white);
    EXPECT_EQ(qAlpha(QuorlinBrandIcon::transparentEdgeBackground(oneRow).pixel(0, 0)), 255);
}

TEST(QuorlinBrandIcon, ShippedArtworkLosesItsWhiteSquare)
{
    const QImage icon = QuorlinBrandIcon::transparentImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() - 60)), 255);
    EXPECT_EQ(QuorlinBrandIcon::image(64).size(), QSize(64, 64));
}

TEST(SparkleShape, TipsTouchTheEdgeMiddles)
{
    const QRectF rect(10, 20, 160, 80);
    const QPainterPath path = SparkleShape::path(rect);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_TRUE(path.contains(rect.center()));
    EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(20, 10)));
}
