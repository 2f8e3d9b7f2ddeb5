#pragma once

#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <QImage>
#include <QSize>
#include <QString>

// Draws a code as an image: black modules on white with a quiet zone around them. The tests and
// benchmarks make their codes with it.
class BarcodeImageWriter {
public:
    BarcodeImageWriter() = delete;

    // A Format_Grayscale8 image of a code of the given type holding the text (UTF-8 where the
    // type allows other characters than ASCII), scaled to about the given size (a code that
    // needs more pixels comes out larger). A null image when the type cannot hold the text.
    static QImage render(BarcodeSymbology symbology, const QString& text, QSize size);
};
