#pragma once

#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Reads the payload of a QR code or barcode in an image; the area selector's code pick uses it.
class QRCodeScanner {
public:
    QRCodeScanner() = delete;

    using Completion = std::function<void(std::optional<QString>)>;

    // Looks for codes of the types in symbologies() in the image. Returns at once; the completion
    // is called later on the GUI thread with the text of the first code found that holds text, or
    // with nothing when there is none (codes holding only binary data are passed over).
    static void scan(const QImage& image, Completion completion);

    // The code types read, in this order: QR, EAN-13, EAN-8, Code 128, Data Matrix, PDF417, Aztec.
    static QList<BarcodeSymbology> symbologies();
};
