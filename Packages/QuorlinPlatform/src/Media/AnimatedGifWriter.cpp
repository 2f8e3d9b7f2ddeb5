#include "Media/AnimatedGifWriter.h"

#include <QFile>

#include <gif_lib.h>

#include <vector>

struct AnimatedGifWriter::File {
    GifFileType* gif = nullptr;
    ~File()
    {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }
};

AnimatedGifWriter::AnimatedGifWriter() = default;

AnimatedGifWriter::~AnimatedGifWriter() = default;

bool AnimatedGifWriter::open(const QString& path, int width, int height)
{
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        return false;
    file_ = std::make_unique<File>();
    int error = 0;
    file_->gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!file_->gif)
        return false;
    width_ = width;
    height_ = height;
    EGifSetGifVersion(file_->gif, true);
    // No global map: every frame brings its own.
    if (EGifPutScreenDesc(file_->gif, width, height, 8, 0, nullptr) == GIF_ERROR)
        return false;
    // Loop count 0: for ever.
    static const GifByteType netscape[] = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
    static const GifByteType loop[] = { 1, 0, 0 };
    return EGifPutExtensionLeader(file_->gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR
        && EGifPutExtensionBlock(file_->gif, sizeof netscape, netscape) != GIF_ERROR
        && EGifPutExtensionBlock(file_->gif, sizeof loop, loop) != GIF_ERROR
        && EGifPutExtensionTrailer(file_->gif) != GIF_ERROR;
}

bool AnimatedGifWriter::addFrame(const QImage& frame, int delayCentiseconds)
{
    if (!file_ || !file_->gif || frame.width() != width_ || frame.height() != height_)
        return false;
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    const size_t count = size_t(width_) * size_t(height_);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < height_; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width_; ++x) {
            const size_t i = size_t(y) * size_t(width_) + size_t(x);
            red[i] = GifByteType(qRed(line[x]));
            green[i] = GifByteType(qGreen(line[x]));
            blue[i] = GifByteType(qBlue(line[x]));
        }
    }
    int colorCount = 256;
    std::vector<GifColorType> colors(256);
    if (GifQuantizeBuffer(unsigned(width_), unsigned(height_), &colorCount, red.data(), green.data(), blue.data(),
            indices.data(), colors.data())
        == GIF_ERROR)
        return false;
    std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(
        GifMakeMapObject(256, colors.data()), &GifFreeMapObject);
    if (!map)
        return false;
    GraphicsControlBlock control {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::max(1, delayCentiseconds);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(file_->gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
        return false;
    if (EGifPutImageDesc(file_->gif, 0, 0, width_, height_, false, map.get()) == GIF_ERROR)
        return false;
    for (int y = 0; y < height_; ++y) {
        if (EGifPutLine(file_->gif, indices.data() + size_t(y) * size_t(width_), width_) == GIF_ERROR)
            return false;
    }
    ++frames_;
    return true;
}

bool AnimatedGifWriter::finish()
{
    if (!file_ || !file_->gif)
        return false;
    int error = 0;
    const int closed = EGifCloseFile(file_->gif, &error);
    file_->gif = nullptr;
    return closed != GIF_ERROR;
}
