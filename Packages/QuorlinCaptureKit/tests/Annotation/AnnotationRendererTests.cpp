#include <QuorlinCaptureKit/Annotation/AnnotationBlurCache.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <gtest/gtest.h>

#include <QPainter>

namespace {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void drawOn(QImage& image, const AnnotationItem& item, const QPointF& offset = {})
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    AnnotationRenderer::draw(painter, item, image, image.size());
}

bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

} // namespace

TEST(AnnotationRenderer, ArrowHeadAndShaftFollowTheLineWidth)
{
    const auto g = AnnotationRenderer::arrowGeometry({ 0, 0 }, { 100, 0 }, 4);
    ASSERT_TRUE(g.has_value());
    EXPECT_DOUBLE_EQ(g->head, 16);
    EXPECT_NEAR(g->shaftEnd.x(), 90.4, 1e-9);
    EXPECT_NEAR(g->corner1.x(), 86.14, 0.01);
    EXPECT_NEAR(g->corner2.x(), 86.14, 0.01);
    EXPECT_NEAR(std::abs(g->corner1.y()), 8, 1e-9);
    EXPECT_NEAR(g->corner1.y(), -g->corner2.y(), 1e-9);
    EXPECT_DOUBLE_EQ(AnnotationRenderer::arrowGeometry({ 0, 0 }, { 10, 0 }, 4)->head, 5);
    EXPECT_DOUBLE_EQ(AnnotationRenderer::arrowGeometry({ 0, 0 }, { 200, 0 }, 10)->head, 40);
    EXPECT_FALSE(AnnotationRenderer::arrowGeometry({ 0, 0 }, { 1, 0 }, 4).has_value());

    // By pixels: the head is filled near its tip and its corners, nothing beyond the tip.
    QImage image = canvas(140, 60);
    AnnotationItem arrow;
    arrow.shape = AnnotationShapes::Arrow { { 0, 0 }, { 100, 0 } };
    arrow.color = Qt::red;
    arrow.lineWidth = 4;
    drawOn(image, arrow, { 20, 30 });
    EXPECT_TRUE(isRed(image.pixelColor(20 + 97, 30)));
    EXPECT_TRUE(isRed(image.pixelColor(20 + 90, 30 + 4)));
    EXPECT_TRUE(isRed(image.pixelColor(20 + 90, 30 - 4)));
    EXPECT_TRUE(isRed(image.pixelColor(20 + 50, 30)));
    EXPECT_EQ(image.pixelColor(20 + 103, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20 + 50, 30 + 6), QColor(Qt::white));

    QImage tiny = canvas(20, 20);
    arrow.shape = AnnotationShapes::Arrow { { 5, 5 }, { 6, 5 } };
    drawOn(tiny, arrow);
    EXPECT_EQ(tiny, canvas(20, 20));
}

TEST(AnnotationRenderer, BlurKeepsAWhiteTopWhiteAndStaysInsideTheImage)
{
    QImage background(100, 100, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::white);
    QPainter(&background).fillRect(0, 50, 100, 50, Qt::black);
    QImage image = background;
    AnnotationItem blur;
    blur.shape = AnnotationShapes::Blur { QRectF(0, 0, 100, 100), 6 };
    {
        QPainter painter(&image);
        AnnotationRenderer::draw(painter, blur, background, background.size());
    }
    EXPECT_EQ(image.pixelColor(50, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 97), QColor(Qt::black));
    const QColor edge = image.pixelColor(50, 50);
    EXPECT_GT(edge.red(), 40);
    EXPECT_LT(edge.red(), 215);

    // A frame entirely outside draws nothing.
    QImage untouched = background;
    blur.shape = AnnotationShapes::Blur { QRectF(200, 200, 50, 50), 6 };
    {
        QPainter painter(&untouched);
        AnnotationRenderer::draw(painter, blur, background, background.size());
    }
    EXPECT_EQ(untouched, background);
}

TEST(AnnotationRenderer, BlurCacheAnswersOnlyItsGeneration)
{
    QImage background(40, 40, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::green);
    AnnotationBlurCache cache;
    AnnotationItem blur;
    blur.shape = AnnotationShapes::Blur { QRectF(0, 0, 20, 20), 4 };
    QImage image = background;
    QPainter painter(&image);
    AnnotationRenderer::draw(painter, blur, background, background.size(), &cache, 1);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.find(1, QRect(0, 0, 20, 20), 4).has_value());
    EXPECT_FALSE(cache.find(2, QRect(0, 0, 20, 20), 4).has_value());
    EXPECT_FALSE(cache.find(1, QRect(0, 0, 20, 20), 5).has_value());
}

TEST(AnnotationRenderer, TextRunsDownFromItsOriginInItsColour)
{
    QImage image = canvas(300, 120);
    AnnotationItem text;
    text.shape = AnnotationShapes::Text { { 10, 10 }, QStringLiteral("HHHH\nHHHH"), 20 };
    text.color = Qt::red;
    drawOn(image, text);
    const QSizeF box = AnnotationRenderer::textSize(QStringLiteral("HHHH\nHHHH"), 20);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isRed(image.pixelColor(x, y))) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 10);
    EXPECT_LE(bottom, 10 + box.height());
    // Two lines: ink well below the first line's height.
    EXPECT_GT(bottom - top, box.height() / 2);
    // Pen-drawn shapes keep the painter as it was.
    QPainter painter(&image);
    painter.setPen(Qt::blue);
    AnnotationRenderer::draw(painter, text, image, image.size());
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
}

TEST(AnnotationRenderer, InsertedPicturesFillTheirFrameUpright)
{
    QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::red);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::blue);
    QImage image = canvas(300, 200);
    AnnotationItem item;
    item.shape = AnnotationShapes::Image { picture, QRectF(50, 50, 200, 100) };
    drawOn(image, item);
    EXPECT_TRUE(isRed(image.pixelColor(150, 55)));
    EXPECT_EQ(image.pixelColor(150, 145).blue(), 255);
    EXPECT_EQ(image.pixelColor(150, 30), QColor(Qt::white));

    QImage thin = canvas(20, 20);
    item.shape = AnnotationShapes::Image { picture, QRectF(5, 5, 1, 10) };
    drawOn(thin, item);
    EXPECT_EQ(thin, canvas(20, 20));
}
