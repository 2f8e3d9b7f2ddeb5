#include <QuorlinCaptureKit/Selector/RegionSelectorLoupe.h>

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// A picture of a 100 × 50 point display at two pixels a point, with a few marked pixels.
QImage doublePicture()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(0, 0, QColor(0, 0, 0));
    image.setPixelColor(199, 99, QColor(255, 255, 255));
    image.setPixelColor(120, 60, QColor(30, 144, 255));
    return image;
}

} // namespace

TEST(RegionSelectorLoupe, SamplesThePixelUnderThePointerAsUpperCaseHex)
{
    RegionSelectorLoupe loupe;
    loupe.setScreenPointSize(QSizeF(100, 50));
    loupe.setSourceImage(doublePicture());

    struct Case {
        const char* label;
        QPointF cursor;
        QPoint pixel;
        QString hex;
    };
    const Case cases[] = {
        { "a marked pixel", QPointF(60.2, 30.4), QPoint(120, 60), QStringLiteral("#1E90FF") },
        { "the top-left corner", QPointF(0, 0), QPoint(0, 0), QStringLiteral("#000000") },
        { "the bottom-right edge clamps", QPointF(100, 50), QPoint(199, 99), QStringLiteral("#FFFFFF") },
        { "beyond the display clamps", QPointF(-20, 400), QPoint(0, 99), QStringLiteral("#0A141E") },
    };
    for (const Case& c : cases) {
        loupe.setCursorLocal(c.cursor);
        EXPECT_EQ(loupe.pixelCoord(), c.pixel) << c.label;
        EXPECT_EQ(loupe.currentHex(), c.hex) << c.label;
    }
    loupe.setCursorLocal(QPointF(60.2, 30.4));
    EXPECT_EQ(loupe.currentColor(), QColor(30, 144, 255));
}

TEST(RegionSelectorLoupe, BeforeThePictureItShowsThePointsAndThePlaceholder)
{
    RegionSelectorLoupe loupe;
    loupe.setScreenPointSize(QSizeF(100, 50));
    loupe.setCursorLocal(QPointF(12.7, 49.9));
    EXPECT_EQ(loupe.currentHex(), QStringLiteral("#------"));
    EXPECT_EQ(loupe.currentColor(), QColor(Qt::white));
    EXPECT_EQ(loupe.pixelCoord(), QPoint(12, 49));
}

TEST(RegionSelectorLoupe, TheLensShowsTenfoldPixelsAndLeavesThePartBeyondThePictureEmpty)
{
    RegionSelectorLoupe loupe;
    loupe.setScreenPointSize(QSizeF(100, 50));
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 0));
    loupe.setSourceImage(picture);
    loupe.setCursorLocal(QPointF(0, 0));
    loupe.setActive(true);

    QImage rendered(loupe.size(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    loupe.render(&rendered);
    const QPointF lensCentre(RegionSelectorLoupe::overhang + 75, 75);
    // At the top-left corner the picture starts at the lens centre: the lower right quarter shows
    // it, the upper left quarter stays empty.
    EXPECT_EQ(rendered.pixelColor((lensCentre + QPointF(30, 30)).toPoint()), QColor(200, 0, 0));
    EXPECT_EQ(rendered.pixelColor((lensCentre + QPointF(-30, -30)).toPoint()).alpha(), 0);
}
