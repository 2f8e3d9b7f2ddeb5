#pragma once

#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <ZXing/BarcodeFormat.h>

#include <optional>

// The application's code types in ZXing's terms and back. Only the platform's recognition
// adapters include this header.
namespace ZXingFormats {

ZXing::BarcodeFormat toZXing(BarcodeSymbology symbology);
std::optional<BarcodeSymbology> fromZXing(ZXing::BarcodeFormat format);

} // namespace ZXingFormats
