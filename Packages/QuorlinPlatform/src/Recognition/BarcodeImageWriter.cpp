#include <QuorlinPlatform/Recognition/BarcodeImageWriter.h>

#include <QuorlinPlatform/Recognition/ZXingFormats.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstring>
#include <exception>

namespace {
// Quiet zone in modules, the least that every type's readers ask for.
constexpr int quietZone = 10;
} // namespace

QImage BarcodeImageWriter::render(BarcodeSymbology symbology, const QString& text, QSize size)
{
    ZXing::BitMatrix modules;
    try {
        const auto writer = ZXing::MultiFormatWriter(ZXingFormats::toZXing(symbology))
                                .setEncoding(ZXing::CharacterSet::UTF8)
                                .setMargin(quietZone);
        modules = writer.encode(text.toStdWString(), size.width(), size.height());
    } catch (const std::exception&) {
        return {};
    }
    if (modules.width() <= 0 || modules.height() <= 0)
        return {};

    const auto pixels = ZXing::ToMatrix<uint8_t>(modules, 0, 255);
    QImage image(modules.width(), modules.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < modules.height(); ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<size_t>(y) * modules.width(), modules.width());
    return image;
}
