#include "Media/LinuxVideoFrameReader.h"

#include "Media/LibavSupport.h"
#include "Media/MediaFileLength.h"

#include <QTransform>

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace {

using FormatPtr = Libav::Input;
using CodecPtr = Libav::CodecContext;
using FramePtr = Libav::Frame;
using PacketPtr = Libav::Packet;
using ScalerPtr = Libav::Sws;

bool frameSizeAllowed(int width, int height)
{
    return width > 0 && height > 0 && width <= VideoFrameReader::maximumFrameSide
        && height <= VideoFrameReader::maximumFrameSide
        && qint64(width) * height <= VideoFrameReader::maximumFramePixels;
}

QSize fittedSize(QSize size, const QSize& maximum)
{
    if (maximum.isEmpty() || (size.width() <= maximum.width() && size.height() <= maximum.height()))
        return size;
    size = size.scaled(maximum, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

std::optional<QImage> convert(const AVFrame& frame, int rotation, const QSize& maximumSize)
{
    if (!frameSizeAllowed(frame.width, frame.height))
        return std::nullopt;
    const bool turned = rotation == 90 || rotation == 270;
    const QSize upright = turned ? QSize(frame.height, frame.width) : QSize(frame.width, frame.height);
    const QSize fitted = fittedSize(upright, maximumSize);
    const QSize stored = turned ? fitted.transposed() : fitted;
    ScalerPtr scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), stored.width(),
        stored.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    QImage image(stored, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    uint8_t* planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { static_cast<int>(image.bytesPerLine()), 0, 0, 0 };
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) <= 0)
        return std::nullopt;
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace

std::optional<QImage> LinuxVideoFrameReader::frameAt(const QString& path, double seconds, const QSize& maximumSize)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    QString error;
    const FormatPtr format = Libav::openLocalInput(path, Libav::movieFormats, &error);
    if (!format)
        return std::nullopt;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return std::nullopt;
    AVStream* stream = format->streams[index];
    if (!frameSizeAllowed(stream->codecpar->width, stream->codecpar->height))
        return std::nullopt;

    const double timeBase = av_q2d(stream->time_base);
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    double duration = -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        duration = stream->duration * timeBase;
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        duration = double(format->duration) / AV_TIME_BASE;
    // A time past the end of the movie has no frame. The header may end early (a fragmented
    // recording): past it, the file's own length decides.
    if (seconds > 0 && duration >= 0 && seconds >= duration) {
        const std::optional<double> length = MediaFileLength::read(path);
        if (!length || seconds >= *length)
            return std::nullopt;
    }

    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return std::nullopt;
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return std::nullopt;

    if (seconds > 0 && timeBase > 0) {
        const int64_t target = start + static_cast<int64_t>(std::llround(seconds / timeBase));
        if (av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(format.get(), index, start, AVSEEK_FLAG_BACKWARD);
    }

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr kept(av_frame_alloc());
    if (!packet || !frame || !kept)
        return std::nullopt;
    bool haveFrame = false;
    bool reached = false;
    bool draining = false;
    int packets = 0;
    while (!reached && packets < maximumPacketsPerSeek) {
        if (!draining) {
            if (av_read_frame(format.get(), packet.get()) < 0) {
                draining = true;
                avcodec_send_packet(codec.get(), nullptr);
            } else {
                ++packets;
                if (packet->stream_index == index)
                    avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        int received = 0;
        while (!reached && (received = avcodec_receive_frame(codec.get(), frame.get())) == 0) {
            av_frame_unref(kept.get());
            av_frame_move_ref(kept.get(), frame.get());
            haveFrame = true;
            const int64_t stamp
                = kept->best_effort_timestamp != AV_NOPTS_VALUE ? kept->best_effort_timestamp : kept->pts;
            // Frames without a time stand for the wanted one.
            if (stamp == AV_NOPTS_VALUE || (stamp - start) * timeBase + 1e-3 >= seconds)
                reached = true;
        }
        if (draining && received != 0)
            break;
    }
    // Past the last frame of a movie whose length was unknown or overstated: its last frame.
    if (!reached && !(draining && haveFrame))
        return std::nullopt;
    return convert(*kept, Libav::uprightRotation(stream), maximumSize);
}
