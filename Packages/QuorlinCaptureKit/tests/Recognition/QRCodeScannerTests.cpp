#include <QuorlinCaptureKit/Recognition/QRCodeScanner.h>
#include <QuorlinPlatform/Recognition/BarcodeImageWriter.h>
#include <QuorlinPlatform/Recognition/FakeBarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>

#include "RecognitionAnswer.h"
#include "RecognitionFixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

namespace {

RecognitionAnswer scan(const QImage& image)
{
    RecognitionAnswer answer;
    answer.await([&](auto completion) { QRCodeScanner::scan(image, std::move(completion)); });
    return answer;
}

// The code on a 1280x720 screen-like picture, away from the corner.
QImage onScreen(const QImage& code)
{
    QImage screen(1280, 720, QImage::Format_RGB32);
    screen.fill(QColor(245, 245, 245));
    QPainter painter(&screen);
    painter.fillRect(0, 0, 1280, 40, QColor(60, 60, 70));
    painter.drawImage(400, 200, code);
    return screen;
}

class QRCodeScannerTest : public ::testing::Test {
protected:
    void TearDown() override { BarcodeReader::setShared(nullptr); }
};

} // namespace

TEST_F(QRCodeScannerTest, ReadsKoreanTextFromAQrCodeMadeByQrencode)
{
    BarcodeReader::setShared(std::make_shared<LinuxBarcodeReader>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString payload = QStringLiteral("안녕하세요 Quorlin 큐알 123");
    const QString path = QuorlinTest::writeQrEncodePng(payload.toUtf8(), folder.path());
    ASSERT_FALSE(path.isEmpty()) << "qrencode failed";

    const RecognitionAnswer answer = scan(onScreen(QImage(path)));

    ASSERT_TRUE(answer.arrived);
    EXPECT_EQ(answer.arrivals, 1);
    EXPECT_TRUE(answer.onGuiThread);
    EXPECT_TRUE(answer.afterReturn);
    EXPECT_EQ(answer.text, payload);
}

TEST_F(QRCodeScannerTest, ReadsAnEan13Barcode)
{
    BarcodeReader::setShared(std::make_shared<LinuxBarcodeReader>());
    const QImage code = BarcodeImageWriter::render(BarcodeSymbology::ean13, "4006381333931", { 300, 120 });
    ASSERT_FALSE(code.isNull());

    const RecognitionAnswer answer = scan(onScreen(code));

    EXPECT_TRUE(answer.onGuiThread);
    EXPECT_EQ(answer.text, QStringLiteral("4006381333931"));
}

TEST_F(QRCodeScannerTest, AnswersNothingWithoutACode)
{
    BarcodeReader::setShared(std::make_shared<LinuxBarcodeReader>());
    QImage white(1920, 1080, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (const QImage& image : { white, QImage() }) {
        const RecognitionAnswer answer = scan(image);
        ASSERT_TRUE(answer.arrived);
        EXPECT_TRUE(answer.onGuiThread);
        EXPECT_TRUE(answer.afterReturn);
        EXPECT_EQ(answer.text, std::nullopt);
    }
}

TEST_F(QRCodeScannerTest, AsksForTheSevenCodeTypesInOrder)
{
    auto fake = std::make_shared<FakeBarcodeReader>();
    BarcodeReader::setShared(fake);
    const QList<BarcodeSymbology> expected {
        BarcodeSymbology::qr,
        BarcodeSymbology::ean13,
        BarcodeSymbology::ean8,
        BarcodeSymbology::code128,
        BarcodeSymbology::dataMatrix,
        BarcodeSymbology::pdf417,
        BarcodeSymbology::aztec,
    };
    EXPECT_EQ(QRCodeScanner::symbologies(), expected);

    scan(QImage(10, 10, QImage::Format_RGB32));
    ASSERT_EQ(fake->requestedSymbologies().size(), 1);
    EXPECT_EQ(fake->requestedSymbologies().first(), expected);
}

TEST_F(QRCodeScannerTest, AnswersTheFirstCodeThatHoldsText)
{
    auto fake = std::make_shared<FakeBarcodeReader>();
    BarcodeReader::setShared(fake);
    const BarcodeReading binaryQr { BarcodeSymbology::qr, std::nullopt };
    const struct {
        const char* name;
        QList<BarcodeReading> readings;
        std::optional<QString> text;
    } cases[] = {
        { "no code", {}, std::nullopt },
        { "only binary data", { binaryQr }, std::nullopt },
        { "first of several", { { BarcodeSymbology::ean13, "4006381333931" }, { BarcodeSymbology::qr, "qr" } },
            QStringLiteral("4006381333931") },
        { "binary passed over", { binaryQr, { BarcodeSymbology::aztec, "aztec" }, { BarcodeSymbology::qr, "qr" } },
            QStringLiteral("aztec") },
    };
    for (const auto& c : cases) {
        fake->setReadings(c.readings);
        const RecognitionAnswer answer = scan(QImage(10, 10, QImage::Format_RGB32));
        ASSERT_TRUE(answer.arrived) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
    }
}
