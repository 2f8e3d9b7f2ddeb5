#pragma once

#include <QByteArray>

class QImage;

// Writes screenshots as PNG files, fast: 8-bit RGB (RGBA when the image has an alpha channel),
// each row filtered with whichever of the Sub and Up filters leaves smaller differences, the
// rows compressed in one go by libdeflate, which compresses a screenshot several times faster
// than zlib at a comparable size. Any thread.
class PngEncoder {
public:
    PngEncoder() = delete;

    // libdeflate's level 1 ... 12; screenshots use a fast level (see ScreenshotManager).
    // An empty array for a null image or when the image is too large for one PNG.
    static QByteArray encode(const QImage& image, int level);
};
