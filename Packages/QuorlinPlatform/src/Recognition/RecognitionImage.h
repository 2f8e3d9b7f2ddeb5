#pragma once

#include <QImage>

// The pixels the recognisers read: one 8-bit grey channel, with transparent parts laid on white
// (a transparent pixel stores black, which would otherwise swallow dark text and dark modules).
class RecognitionImage {
public:
    RecognitionImage() = delete;

    // A Format_Grayscale8 copy of the image (the image itself when it is one already); a null
    // image stays null.
    static QImage greyscale(const QImage& image);
};
