#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>

#include <QuorlinPlatform/Platform/LazyLibraries.h>
#include <QuorlinPlatform/Recognition/RecognitionImage.h>
#include <QuorlinPlatform/Recognition/ZXingFormats.h>

#include <ZXing/ReadBarcode.h>

#include <exception>

QList<BarcodeReading> LinuxBarcodeReader::readBarcodes(const QImage& image, const QList<BarcodeSymbology>& symbologies)
{
    if (image.isNull() || symbologies.isEmpty())
        return {};
    if (!LazyLibraries::available(LazyLibraries::recognition))
        return {};

    ZXing::BarcodeFormats formats;
    for (const BarcodeSymbology symbology : symbologies)
        formats |= ZXingFormats::toZXing(symbology);

    const QImage grey = RecognitionImage::greyscale(image);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
    const auto hints = ZXing::DecodeHints().setFormats(formats).setTryHarder(true).setTryRotate(true);

    ZXing::Results results;
    try {
        results = ZXing::ReadBarcodes(view, hints);
    } catch (const std::exception&) {
        return {};
    }

    QList<BarcodeReading> readings;
    for (const ZXing::Result& result : results) {
        const auto symbology = ZXingFormats::fromZXing(result.format());
        if (!result.isValid() || !symbology)
            continue;
        BarcodeReading reading;
        reading.symbology = *symbology;
        if (result.contentType() != ZXing::ContentType::Binary)
            reading.text = QString::fromStdString(result.text());
        readings.append(reading);
    }
    return readings;
}
