#include <QuorlinCaptureKit/Recognition/QRCodeScanner.h>

#include <QuorlinCaptureKit/Recognition/RecognitionQueue.h>

void QRCodeScanner::scan(const QImage& image, Completion completion)
{
    RecognitionQueue::run(
        [image, reader = BarcodeReader::shared()]() -> std::optional<QString> {
            for (const BarcodeReading& reading : reader->readBarcodes(image, symbologies())) {
                if (reading.text)
                    return reading.text;
            }
            return std::nullopt;
        },
        std::move(completion));
}

QList<BarcodeSymbology> QRCodeScanner::symbologies()
{
    return { BarcodeSymbology::qr, BarcodeSymbology::ean13, BarcodeSymbology::ean8, BarcodeSymbology::code128,
        BarcodeSymbology::dataMatrix, BarcodeSymbology::pdf417, BarcodeSymbology::aztec };
}
