#pragma once

#include <QuorlinPlatform/Recognition/BarcodeReader.h>

// Code reading with ZXing-cpp on the image's grey values (hard search and rotations on, as for a
// screenshot where the code may sit anywhere and at any size). ZXing keeps no state between
// calls, so calls may run in parallel.
class LinuxBarcodeReader : public BarcodeReader {
public:
    QList<BarcodeReading> readBarcodes(const QImage& image, const QList<BarcodeSymbology>& symbologies) override;
};
