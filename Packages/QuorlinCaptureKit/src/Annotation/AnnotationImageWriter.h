#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Encodes the annotated copy by the extension of its file name and writes it whole: "jpg" and
// "jpeg" give JPEG at quality 90, "tif" and "tiff" TIFF, "bmp" BMP, "gif" a one-frame GIF of at
// most 256 colours (giflib), any other extension or none PNG. GUI thread or any thread.
class AnnotationImageWriter {
public:
    AnnotationImageWriter() = delete;

    enum class Format { png, jpeg, tiff, bmp, gif };

    static Format formatForPath(const QString& path);
    // The encoded bytes, or nothing when encoding fails.
    static std::optional<QByteArray> encode(const QImage& image, Format format);
    // Encodes and writes through a temporary file renamed over the target, so a failed write
    // leaves an existing file as it was. The path on success; nothing (with the reason) otherwise.
    static std::optional<QString> write(const QImage& image, const QString& path, QString* error = nullptr);
};
