#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The code types the application reads.
enum class BarcodeSymbology { qr, ean13, ean8, code128, dataMatrix, pdf417, aztec };

// One code found in an image.
struct BarcodeReading {
    BarcodeSymbology symbology = BarcodeSymbology::qr;
    // The payload as text; std::nullopt when the payload is binary data rather than text.
    std::optional<QString> text;

    friend bool operator==(const BarcodeReading&, const BarcodeReading&) = default;
};

// Finds and decodes QR codes and barcodes in an image. Implementations are safe to call from any
// thread; a call blocks for as long as the search takes.
class BarcodeReader {
public:
    virtual ~BarcodeReader() = default;

    // Every code of the given types in the image, in the order the reader found them; an empty
    // list when there is none, the image is null or the reader failed.
    virtual QList<BarcodeReading> readBarcodes(const QImage& image, const QList<BarcodeSymbology>& symbologies) = 0;

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static std::shared_ptr<BarcodeReader> shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::shared_ptr<BarcodeReader> reader);
};
