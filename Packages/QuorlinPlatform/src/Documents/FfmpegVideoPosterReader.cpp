#include "Documents/FfmpegVideoPosterReader.h"

#include "Media/LibavSupport.h"

#include <QuorlinPlatform/Platform/LazyLibraries.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <cmath>
#include <memory>

namespace {

// Pictures beyond this are not decoded at all.
constexpr int maxSourceSide = 16384;
// Packets read while looking for the first picture before giving up.
constexpr int maxPacketsRead = 4096;

struct Deadline {
    std::chrono::steady_clock::time_point end;
    const std::function<bool()>* cancelled;

    bool passed() const { return std::chrono::steady_clock::now() >= end || (*cancelled && (*cancelled)()); }
};

int interruptCallback(void* opaque)
{
    return static_cast<const Deadline*>(opaque)->passed() ? 1 : 0;
}

QImage decodeFirstFrame(AVFormatContext* format, int streamIndex, AVCodecContext* codec, const Deadline& deadline)
{
    Libav::Packet packet(av_packet_alloc());
    Libav::Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return {};
    bool draining = false;
    for (int read = 0; read < maxPacketsRead && !deadline.passed(); ++read) {
        if (!draining) {
            const int status = av_read_frame(format, packet.get());
            if (status < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
            } else {
                if (packet->stream_index == streamIndex)
                    avcodec_send_packet(codec, packet.get());
                av_packet_unref(packet.get());
            }
        }
        const int received = avcodec_receive_frame(codec, frame.get());
        if (received == 0)
            break;
        if (received == AVERROR_EOF || (draining && received != AVERROR(EAGAIN)))
            return {};
    }
    if (frame->width <= 0 || frame->height <= 0 || frame->width > maxSourceSide || frame->height > maxSourceSide)
        return {};

    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Libav::Sws scaler(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    uint8_t* destination[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { static_cast<int>(image.bytesPerLine()), 0, 0, 0 };
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, destination, strides);
    return image;
}

} // namespace

QImage FfmpegVideoPosterReader::posterImage(
    const QString& path, const QSize& maxSize, std::chrono::milliseconds limit, const std::function<bool()>& cancelled)
{
    if (!LazyLibraries::available(LazyLibraries::media))
        return {};
    const Deadline deadline { std::chrono::steady_clock::now() + limit, &cancelled };
    const AVIOInterruptCB interrupt { &interruptCallback, const_cast<Deadline*>(&deadline) };
    QString error;
    const Libav::Input format = Libav::openLocalInput(path, Libav::movieFormats, &error, &interrupt);
    if (!format || deadline.passed())
        return {};
    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder)
        return {};
    const AVStream* stream = format->streams[streamIndex];
    if (stream->codecpar->width > maxSourceSide || stream->codecpar->height > maxSourceSide)
        return {};
    Libav::CodecContext codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return {};
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};

    QImage image = decodeFirstFrame(format.get(), streamIndex, codec.get(), deadline);
    if (image.isNull() || deadline.passed())
        return {};
    if (const int rotation = Libav::uprightRotation(stream); rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    if (image.width() > maxSize.width() || image.height() > maxSize.height())
        image = image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
