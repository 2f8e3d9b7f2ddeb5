#include <QuorlinPlatform/Recognition/BarcodeImageWriter.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>

#include "RecognitionFixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

namespace {

const QList<BarcodeSymbology> allSymbologies {
    BarcodeSymbology::qr,
    BarcodeSymbology::ean13,
    BarcodeSymbology::ean8,
    BarcodeSymbology::code128,
    BarcodeSymbology::dataMatrix,
    BarcodeSymbology::pdf417,
    BarcodeSymbology::aztec,
};

// The code somewhere inside a larger light-grey picture, as on a screenshot.
QImage onScreen(const QImage& code)
{
    QImage screen(code.width() + 400, code.height() + 300, QImage::Format_RGB32);
    screen.fill(QColor(236, 236, 236));
    QPainter painter(&screen);
    painter.drawImage(250, 120, code);
    return screen;
}

} // namespace

TEST(LinuxBarcodeReader, ReadsEveryTypeItIsAskedFor)
{
    const struct {
        BarcodeSymbology symbology;
        QString text;
        QSize size;
    } cases[] = {
        { BarcodeSymbology::qr, QStringLiteral("https://example.org/안녕"), { 200, 200 } },
        { BarcodeSymbology::ean13, QStringLiteral("4006381333931"), { 300, 100 } },
        { BarcodeSymbology::ean8, QStringLiteral("96385074"), { 250, 100 } },
        { BarcodeSymbology::code128, QStringLiteral("Quorlin-128"), { 400, 100 } },
        { BarcodeSymbology::dataMatrix, QStringLiteral("DataMatrix 42"), { 160, 160 } },
        { BarcodeSymbology::pdf417, QStringLiteral("PDF417 payload"), { 400, 150 } },
        { BarcodeSymbology::aztec, QStringLiteral("Aztec 7"), { 160, 160 } },
    };
    LinuxBarcodeReader reader;
    for (const auto& c : cases) {
        const QImage code = BarcodeImageWriter::render(c.symbology, c.text, c.size);
        ASSERT_FALSE(code.isNull()) << c.text.toStdString();
        const QList<BarcodeReading> readings = reader.readBarcodes(onScreen(code), allSymbologies);
        ASSERT_EQ(readings.size(), 1) << c.text.toStdString();
        EXPECT_EQ(readings.first(), (BarcodeReading { c.symbology, c.text })) << c.text.toStdString();
    }
}

TEST(LinuxBarcodeReader, IgnoresTypesItIsNotAskedFor)
{
    LinuxBarcodeReader reader;
    const QImage ean = onScreen(BarcodeImageWriter::render(BarcodeSymbology::ean13, "4006381333931", { 300, 100 }));
    EXPECT_TRUE(reader.readBarcodes(ean, { BarcodeSymbology::qr, BarcodeSymbology::aztec }).isEmpty());
    EXPECT_TRUE(reader.readBarcodes(ean, {}).isEmpty());
    EXPECT_EQ(reader.readBarcodes(ean, { BarcodeSymbology::ean13 }).size(), 1);
}

TEST(LinuxBarcodeReader, FindsNothingInEmptyOrNullImages)
{
    LinuxBarcodeReader reader;
    QImage white(1920, 1080, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(reader.readBarcodes(white, allSymbologies).isEmpty());
    EXPECT_TRUE(reader.readBarcodes(QImage(), allSymbologies).isEmpty());
    EXPECT_TRUE(reader.readBarcodes(QImage(1, 1, QImage::Format_RGB32), allSymbologies).isEmpty());
}

TEST(LinuxBarcodeReader, BinaryPayloadHasNoText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray bytes;
    for (int i = 0; i < 64; ++i)
        bytes.append(static_cast<char>((i * 37) & 0xff));
    const QString path = QuorlinTest::writeQrEncodePng(bytes, folder.path());
    ASSERT_FALSE(path.isEmpty()) << "qrencode failed";

    const QList<BarcodeReading> readings = LinuxBarcodeReader().readBarcodes(QImage(path), allSymbologies);
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings.first().symbology, BarcodeSymbology::qr);
    EXPECT_FALSE(readings.first().text.has_value()) << readings.first().text->toStdString();
}

TEST(LinuxBarcodeReader, ReadsCodesOnATransparentBackground)
{
    // Transparent pixels store black; read naively, the dark modules would vanish into them.
    const QImage code = BarcodeImageWriter::render(BarcodeSymbology::qr, "transparent", { 200, 200 });
    QImage image(code.size(), QImage::Format_ARGB32);
    for (int y = 0; y < code.height(); ++y) {
        for (int x = 0; x < code.width(); ++x)
            image.setPixel(x, y, qGray(code.pixel(x, y)) < 128 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
    }
    const QList<BarcodeReading> readings = LinuxBarcodeReader().readBarcodes(image, allSymbologies);
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings.first().text, QStringLiteral("transparent"));
}
