#include <QuorlinCaptureKit/Annotation/AnnotationImageWriter.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

int appendToByteArray(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

// Premultiplied colour over white (c + 255 − a): for formats that keep no partial transparency.
QImage flattenedOverWhite(const QImage& source)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(in[x]);
            out[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
        }
    }
    return image;
}

// One frame, its colours reduced to a 256-entry map by giflib's median cut.
std::optional<QByteArray> encodeGif(const QImage& source)
{
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        return std::nullopt;
    const QImage image = flattenedOverWhite(source);
    const int width = image.width();
    const int height = image.height();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            red[i] = static_cast<GifByteType>(qRed(line[x]));
            green[i] = static_cast<GifByteType>(qGreen(line[x]));
            blue[i] = static_cast<GifByteType>(qBlue(line[x]));
        }
    }
    int colorCount = 256;
    std::vector<GifColorType> colors(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &colorCount, red.data(),
            green.data(), blue.data(), indices.data(), colors.data())
        == GIF_ERROR)
        return std::nullopt;
    std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(
        GifMakeMapObject(256, colors.data()), &GifFreeMapObject);
    if (!map)
        return std::nullopt;

    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, &appendToByteArray, &error));
    if (!gif)
        return std::nullopt;
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR)
        return std::nullopt;
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        if (EGifPutLine(gif.get(), indices.data() + static_cast<size_t>(y) * width, width) == GIF_ERROR)
            return std::nullopt;
    }
    int closeError = 0;
    const int closed = EGifCloseFile(gif.release(), &closeError);
    if (closed == GIF_ERROR)
        return std::nullopt;
    return bytes;
}

} // namespace

AnnotationImageWriter::Format AnnotationImageWriter::formatForPath(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return Format::jpeg;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return Format::tiff;
    if (ext == QLatin1String("bmp"))
        return Format::bmp;
    if (ext == QLatin1String("gif"))
        return Format::gif;
    return Format::png;
}

std::optional<QByteArray> AnnotationImageWriter::encode(const QImage& image, Format format)
{
    if (image.isNull())
        return std::nullopt;
    if (format == Format::gif)
        return encodeGif(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const char* name = "png";
    switch (format) {
    case Format::jpeg:
        name = "jpeg";
        break;
    case Format::tiff:
        name = "tiff";
        break;
    case Format::bmp:
        name = "bmp";
        break;
    case Format::png:
    case Format::gif:
        break;
    }
    QImageWriter writer(&buffer, name);
    if (format == Format::jpeg)
        writer.setQuality(90);
    // JPEG and BMP keep no transparency worth the name: flatten onto white rather than black.
    const QImage toWrite = format == Format::jpeg || format == Format::bmp ? flattenedOverWhite(image) : image;
    if (!writer.write(toWrite) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QString> AnnotationImageWriter::write(const QImage& image, const QString& path, QString* error)
{
    const std::optional<QByteArray> bytes = encode(image, formatForPath(path));
    if (!bytes) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (file.write(*bytes) != bytes->size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return path;
}
