#pragma once

#include <QImage>
#include <QString>

// Reads the primary picture of a HEIC/HEIF file with libheif. Pictures larger than maxSide on
// either side are refused before they are decoded. Safe from any thread.
class HeifImageReader {
public:
    HeifImageReader() = delete;
    static QImage read(const QString& path, int maxSide = 16384);
};
