#include <QuorlinPlatform/Recognition/ZXingFormats.h>

#include <array>
#include <utility>

namespace ZXingFormats {
namespace {
constexpr std::array<std::pair<BarcodeSymbology, ZXing::BarcodeFormat>, 7> table { {
    { BarcodeSymbology::qr, ZXing::BarcodeFormat::QRCode },
    { BarcodeSymbology::ean13, ZXing::BarcodeFormat::EAN13 },
    { BarcodeSymbology::ean8, ZXing::BarcodeFormat::EAN8 },
    { BarcodeSymbology::code128, ZXing::BarcodeFormat::Code128 },
    { BarcodeSymbology::dataMatrix, ZXing::BarcodeFormat::DataMatrix },
    { BarcodeSymbology::pdf417, ZXing::BarcodeFormat::PDF417 },
    { BarcodeSymbology::aztec, ZXing::BarcodeFormat::Aztec },
} };
} // namespace

ZXing::BarcodeFormat toZXing(BarcodeSymbology symbology)
{
    for (const auto& [ours, theirs] : table) {
        if (ours == symbology)
            return theirs;
    }
    return ZXing::BarcodeFormat::None;
}

std::optional<BarcodeSymbology> fromZXing(ZXing::BarcodeFormat format)
{
    for (const auto& [ours, theirs] : table) {
        if (theirs == format)
            return ours;
    }
    return std::nullopt;
}

} // namespace ZXingFormats
