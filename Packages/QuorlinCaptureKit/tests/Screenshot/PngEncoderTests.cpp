#include <QuorlinCaptureKit/Screenshot/PngEncoder.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

namespace {

QImage picture(QSize size, QImage::Format format, bool translucent)
{
    QImage image(size, format);
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Flat runs, gradients and noise, as on a desktop.
            const int alpha = translucent ? (x * 7 + y) % 256 : 255;
            const QColor color = x % 50 < 20 ? QColor(240, 240, 240, alpha)
                : y % 9 < 4                  ? QColor((x * 3) % 256, (y * 5) % 256, 128, alpha)
                                             : QColor(int(random.bounded(256)), 20, int(random.bounded(256)), alpha);
            image.setPixelColor(x, y, color);
        }
    }
    return image;
}

} // namespace

TEST(PngEncoder, FilesDecodeToTheExactPixels)
{
    const struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
        bool translucent;
    } cases[] = {
        { "one pixel", QSize(1, 1), QImage::Format_RGB32, false },
        { "one row", QSize(97, 1), QImage::Format_RGB32, false },
        { "one column", QSize(1, 61), QImage::Format_RGB32, false },
        { "odd-sized screenshot", QSize(801, 603), QImage::Format_RGB32, false },
        { "opaque image with an alpha channel", QSize(64, 48), QImage::Format_ARGB32, false },
        { "translucent", QSize(130, 70), QImage::Format_ARGB32, true },
        { "translucent, premultiplied", QSize(130, 70), QImage::Format_ARGB32_Premultiplied, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = picture(c.size, c.format, c.translucent);
        for (int level : { 1, 3, 6 }) {
            const QByteArray png = PngEncoder::encode(image, level);
            ASSERT_FALSE(png.isEmpty());
            const QImage decoded = QImage::fromData(png, "png");
            ASSERT_FALSE(decoded.isNull()) << "level " << level;
            EXPECT_EQ(decoded.hasAlphaChannel(), image.hasAlphaChannel());
            EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32))
                << "level " << level;
        }
    }
}

TEST(PngEncoder, NullImageGivesNothing)
{
    EXPECT_TRUE(PngEncoder::encode(QImage(), 3).isEmpty());
}
