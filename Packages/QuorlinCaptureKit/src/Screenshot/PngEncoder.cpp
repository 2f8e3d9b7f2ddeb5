#include <QuorlinCaptureKit/Screenshot/PngEncoder.h>

#include <QImage>

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// One compressor per thread and level: making one allocates its tables.
libdeflate_compressor* compressorFor(int level)
{
    thread_local Compressor compressor;
    thread_local int compressorLevel = 0;
    if (!compressor || compressorLevel != level) {
        compressor.reset(libdeflate_alloc_compressor(level));
        compressorLevel = level;
    }
    return compressor.get();
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char type[4], const uchar* data, size_t size)
{
    appendBigEndian(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto* typed = reinterpret_cast<const uchar*>(out.constData() + start);
    appendBigEndian(out, libdeflate_crc32(0, typed, size + 4));
}

// Filters one row into `out` (filter byte first) with the filter of the smaller sum of absolute
// differences: Sub (the pixel to the left) or Up (the pixel above).
void filterRow(
    const uchar* row, const uchar* above, size_t length, int bytesPerPixel, uchar* out, std::vector<uchar>& sub)
{
    uint64_t subCost = 0;
    for (size_t i = 0; i < length; ++i) {
        const uchar left = i >= size_t(bytesPerPixel) ? row[i - bytesPerPixel] : 0;
        sub[i] = uchar(row[i] - left);
        subCost += uint64_t(std::abs(int(int8_t(sub[i]))));
    }
    if (!above) {
        out[0] = 1;
        std::memcpy(out + 1, sub.data(), length);
        return;
    }
    uint64_t upCost = 0;
    for (size_t i = 0; i < length; ++i) {
        out[1 + i] = uchar(row[i] - above[i]);
        upCost += uint64_t(std::abs(int(int8_t(out[1 + i]))));
    }
    if (subCost < upCost) {
        out[0] = 1;
        std::memcpy(out + 1, sub.data(), length);
    } else {
        out[0] = 2;
    }
}

} // namespace

QByteArray PngEncoder::encode(const QImage& source, int level)
{
    if (source.isNull())
        return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bytesPerPixel = alpha ? 4 : 3;
    const size_t width = size_t(image.width());
    const size_t height = size_t(image.height());
    const size_t rowLength = width * size_t(bytesPerPixel);
    const size_t filteredSize = (rowLength + 1) * height;
    if (filteredSize > size_t(std::numeric_limits<int>::max()))
        return {};

    std::vector<uchar> filtered(filteredSize);
    std::vector<uchar> sub(rowLength);
    for (size_t y = 0; y < height; ++y) {
        const uchar* above = y > 0 ? image.constScanLine(int(y - 1)) : nullptr;
        filterRow(
            image.constScanLine(int(y)), above, rowLength, bytesPerPixel, filtered.data() + y * (rowLength + 1), sub);
    }

    libdeflate_compressor* compressor = compressorFor(std::clamp(level, 1, 12));
    if (!compressor)
        return {};
    std::vector<uchar> compressed(libdeflate_zlib_compress_bound(compressor, filteredSize));
    const size_t compressedSize
        = libdeflate_zlib_compress(compressor, filtered.data(), filteredSize, compressed.data(), compressed.size());
    if (compressedSize == 0)
        return {};

    QByteArray out;
    out.reserve(qsizetype(compressedSize + 64));
    out.append("\x89PNG\r\n\x1a\n", 8);
    uchar header[13];
    const auto put32 = [](uchar* at, quint32 value) {
        at[0] = uchar(value >> 24);
        at[1] = uchar(value >> 16);
        at[2] = uchar(value >> 8);
        at[3] = uchar(value);
    };
    put32(header, quint32(width));
    put32(header + 4, quint32(height));
    header[8] = 8; // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    appendChunk(out, "IHDR", header, sizeof header);
    appendChunk(out, "IDAT", compressed.data(), compressedSize);
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}
