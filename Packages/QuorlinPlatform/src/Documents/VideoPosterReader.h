#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Reads the first picture of a video file, turned upright by the rotation the file asks for and
// scaled down to fit a size. Safe to call from any thread; each call stands alone.
class VideoPosterReader {
public:
    virtual ~VideoPosterReader() = default;

    // The poster, or a null image when the file has no readable picture, the limit passed first or
    // cancelled answered true.
    virtual QImage posterImage(const QString& path, const QSize& maxSize, std::chrono::milliseconds limit,
        const std::function<bool()>& cancelled = {})
        = 0;

    // The implementation in use: FFmpeg, or the fake when the platform runs on fakes.
    static VideoPosterReader& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<VideoPosterReader> reader);
};
