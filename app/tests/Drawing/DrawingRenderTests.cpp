// The draw pass rendered offscreen into images and probed pixel by pixel.
#include "DrawingTestSupport.h"

#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <gtest/gtest.h>

using namespace DrawingTest;

namespace {

// The tool tint alone: black at 5 %.
constexpr int tintAlpha = 13;

bool near(int value, int expected, int tolerance = 3)
{
    return std::abs(value - expected) <= tolerance;
}

} // namespace

TEST(DrawingRender, PenStrokeOverTheToolTint)
{
    Canvas canvas;
    canvas.settings->setDrawColor(QColor(255, 0, 0));
    canvas.settings->setDrawLineWidth(8);
    strokeThrough(canvas.view.get(), { { 40, 150 }, { 200, 150 }, { 360, 150 } });
    const QImage image = render(canvas.view.get());

    EXPECT_EQ(image.pixel(200, 150), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(200, 146), qRgba(255, 0, 0, 255)); // half the width off the centre line
    EXPECT_TRUE(near(qAlpha(image.pixel(200, 60)), tintAlpha));
    EXPECT_EQ(qRed(image.pixel(200, 60)), 0);

    // Without the tint (select tool) the background stays fully transparent.
    canvas.settings->setDrawTool(DrawingTool::select);
    EXPECT_EQ(qAlpha(render(canvas.view.get()).pixel(200, 60)), 0);
}

TEST(DrawingRender, InactiveCanvasDrawsNothing)
{
    Canvas canvas;
    strokeThrough(canvas.view.get(), { { 40, 150 }, { 360, 150 } });
    canvas.view->setActive(false, false);
    const QImage image = render(canvas.view.get());
    EXPECT_EQ(qAlpha(image.pixel(200, 150)), 0);
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
}

TEST(DrawingRender, ViewingCanvasDrawsTheStorePageAndTheLiveDraft)
{
    StandaloneDrawingCanvasSettings settings;
    settings.setDrawColor(QColor(0, 0, 255));
    settings.setDrawLineWidth(6);
    Canvas input(&settings);
    Canvas viewer(&settings, QSize(800, 600)); // another display, twice the size
    viewer.view->setActive(true, false);
    strokeThrough(input.view.get(), { { 40, 100 }, { 360, 100 } });
    QTest::mousePress(input.view.get(), Qt::LeftButton, Qt::NoModifier, { 40, 200 });
    QTest::mouseMove(input.view.get(), { 360, 200 });

    const QImage image = render(viewer.view.get());
    EXPECT_EQ(image.pixel(400, 200), qRgba(0, 0, 255, 255)); // the committed stroke, scaled
    EXPECT_EQ(image.pixel(400, 400), qRgba(0, 0, 255, 255)); // the stroke still being drawn
    EXPECT_TRUE(near(qAlpha(image.pixel(400, 300)), tintAlpha));
    QTest::mouseRelease(input.view.get(), Qt::LeftButton, Qt::NoModifier, { 360, 200 });
}

TEST(DrawingRender, SpotlightBoxesDimEverythingElse)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::spotlightBox);
    strokeThrough(canvas.view.get(), { { 100, 100 }, { 200, 200 } });
    canvas.settings->setDrawTool(DrawingTool::select);
    QImage image = render(canvas.view.get());
    EXPECT_TRUE(near(qAlpha(image.pixel(300, 250)), 140)); // black at 55 %
    EXPECT_EQ(qAlpha(image.pixel(150, 150)), 0); // the box stays clear
    EXPECT_GT(qRed(image.pixel(100, 150)), 150); // its white outline

    // A second box overlapping the first: the overlap is dimmed again (even-odd).
    canvas.settings->setDrawTool(DrawingTool::spotlightBox);
    strokeThrough(canvas.view.get(), { { 150, 150 }, { 250, 250 } });
    canvas.settings->setDrawTool(DrawingTool::select);
    image = render(canvas.view.get());
    EXPECT_TRUE(near(qAlpha(image.pixel(175, 175)), 140));
    EXPECT_EQ(qAlpha(image.pixel(125, 125)), 0);
}

TEST(DrawingRender, HighlighterMultipliesAtItsTranslucency)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::highlighter);
    canvas.settings->setDrawColor(QColor(255, 255, 0));
    canvas.settings->setDrawLineWidth(2); // drawn 18 points wide
    strokeThrough(canvas.view.get(), { { 40, 150 }, { 360, 150 } });
    canvas.settings->setDrawTool(DrawingTool::select);
    const QImage image = render(canvas.view.get());
    EXPECT_TRUE(near(qAlpha(image.pixel(200, 150)), 82)); // 0.32 on a transparent canvas
    EXPECT_TRUE(near(qAlpha(image.pixel(200, 158)), 82));
    EXPECT_EQ(qAlpha(image.pixel(200, 162)), 0);
}

TEST(DrawingRender, PreviewsOfTheToolInUse)
{
    Canvas canvas;
    canvas.settings->setDrawColor(QColor(0, 128, 0));
    canvas.settings->setDrawLineWidth(4);

    // The open polygon: its edge, its vertices and the rubber band to the pointer.
    canvas.settings->setDrawTool(DrawingTool::polygon);
    click(canvas.view.get(), { 50, 50 });
    click(canvas.view.get(), { 250, 50 });
    hover(canvas.view.get(), { 250, 250 });
    QImage image = render(canvas.view.get());
    EXPECT_EQ(image.pixel(150, 50), qRgba(0, 128, 0, 255));
    EXPECT_GT(qGreen(image.pixel(250, 120)), 40); // on the dashed band (alpha 0.65)

    // The eraser circle around the pointer.
    canvas.settings->setDrawTool(DrawingTool::eraser);
    hover(canvas.view.get(), { 300, 200 });
    image = render(canvas.view.get());
    EXPECT_GT(qRed(image.pixel(316, 200)) + qRed(image.pixel(316, 201)) + qRed(image.pixel(316, 199)), 150);
    EXPECT_LT(qRed(image.pixel(300, 200)), 40);
}

TEST(DrawingRender, SelectionFrameAndHandles)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::rect);
    canvas.settings->setDrawColor(Qt::black);
    strokeThrough(canvas.view.get(), { { 100, 100 }, { 200, 200 } });
    canvas.settings->setDrawTool(DrawingTool::select);
    click(canvas.view.get(), { 100, 150 });
    const QImage image = render(canvas.view.get());
    // Handles are white discs on the frame grown by 4 points: here the top-left and the bottom-middle.
    EXPECT_EQ(image.pixel(96, 96), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image.pixel(150, 204), qRgba(255, 255, 255, 255));
}

TEST(DrawingRender, ItemsStayOnTheSlideWhenTheDeckIsLetterboxed)
{
    Canvas canvas(nullptr, QSize(400, 200));
    canvas.settings->slideDeckLoader()->setPageCount(1);
    canvas.settings->slideDeckLoader()->setPageSizes({ QSizeF(4, 3) });
    canvas.settings->setLectureTheme(LectureTheme::slideDeck);
    // The page spans x 66.7 to 333.3: a stamp at the page's centre lands at the canvas's centre.
    canvas.settings->setDrawTool(DrawingTool::numberStamp);
    click(canvas.view.get(), { 200, 100 });
    const DrawnItem stamp = canvas.storedItems().first();
    EXPECT_NEAR(stamp.shape().as<DrawShape::NumberStamp>()->center.x(), 0.5, 1e-9);
    // The same page shown on a wider display keeps the stamp at the page's centre.
    StandaloneDrawingCanvasSettings& settings = *canvas.settings;
    Canvas wide(&settings, QSize(800, 200));
    wide.view->setActive(true, false);
    const QImage image = render(wide.view.get());
    // The stamp colour 14 points left of the centre (the number is drawn there).
    EXPECT_TRUE(near(qRed(image.pixel(386, 100)), 230));
    EXPECT_EQ(qRed(image.pixel(420, 70)), 0);
}
