#pragma once

// RAII holders and small helpers around the FFmpeg libraries, for this package's media readers and
// writers only (nothing outside the platform package includes libav headers).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Media/MediaWriteFailure.h"
#include "Platform/RegularFileDescriptor.h"

#include <QString>

#include <cerrno>
#include <cmath>
#include <memory>

namespace Libav {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output context; closes its file when one was opened.
struct OutputDeleter {
    void operator()(AVFormatContext* context) const
    {
        if (context && context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Sws = std::unique_ptr<SwsContext, SwsDeleter>;
using Swr = std::unique_ptr<SwrContext, SwrDeleter>;
using Fifo = std::unique_ptr<AVAudioFifo, FifoDeleter>;
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

inline QString errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

// "what: reason (code)".
inline QString describe(const char* what, int code)
{
    return QStringLiteral("%1: %2 (%3)").arg(QString::fromUtf8(what), errorText(code)).arg(code);
}

// What a libav error of writing a file means to the user.
inline MediaWriteFailure writeFailureOf(int code)
{
    if (code >= 0)
        return MediaWriteFailure::none;
    if (code == AVERROR(ENOSPC) || code == AVERROR(EDQUOT))
        return MediaWriteFailure::diskFull;
    if (code == AVERROR(EIO) || code == AVERROR(EROFS) || code == AVERROR(ENODEV) || code == AVERROR(ENXIO)
        || code == AVERROR(EFBIG) || code == AVERROR(EBADF) || code == AVERROR(ENOENT) || code == AVERROR(ESTALE))
        return MediaWriteFailure::fileWriteFailed;
    return MediaWriteFailure::other;
}

// The failure that the file of `output` met, if its writing failed (the error stays with the file).
inline MediaWriteFailure fileFailureOf(const AVFormatContext* output)
{
    return output && output->pb && output->pb->error < 0 ? writeFailureOf(output->pb->error) : MediaWriteFailure::none;
}

// The demuxers the movie editors may use: movie containers only, nothing that follows links to
// other files or protocols.
constexpr const char* movieFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";

// Opens a plain local file with only the given demuxers and reads its stream facts; empty (and
// the reason in `error`) when it cannot. Only a regular file is opened, without waiting
// (RegularFileDescriptor): libav opens the descriptor that was checked, by its /proc name. An
// interrupt callback, when given, is in place before the first read.
inline Input openLocalInput(const QString& path, const char* formats, QString* error,
    const AVIOInterruptCB* interrupt = nullptr, SystemFailure* failure = nullptr)
{
    const auto failed = [failure](SystemFailure kind) {
        if (failure)
            *failure = kind;
        return Input();
    };
    const RegularFileDescriptor file = RegularFileDescriptor::open(path);
    if (!file.isOpen()) {
        *error = file.reason();
        switch (file.failure()) {
        case RegularFileDescriptor::Failure::missing:
            return failed(SystemFailure::missing);
        case RegularFileDescriptor::Failure::notRegular:
            return failed(SystemFailure::notRegularFile);
        case RegularFileDescriptor::Failure::none:
        case RegularFileDescriptor::Failure::other:
            break;
        }
        return failed(SystemFailures::ofErrno(file.systemError()));
    }
    // "file:" keeps the name from being taken for another protocol.
    const QByteArray url = QByteArrayLiteral("file:") + file.procPath();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        *error = describe("open", AVERROR(ENOMEM));
        return failed(SystemFailure::outOfMemory);
    }
    if (interrupt)
        raw->interrupt_callback = *interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", formats, 0);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) { // avformat_open_input frees the context on failure
        *error = describe("open", opened);
        // A container outside `formats` is refused as an invalid argument: to the user, a file
        // not in the expected format.
        return failed(opened == AVERROR(EINVAL) ? SystemFailure::damaged : SystemFailures::ofLibav(opened));
    }
    Input input(raw);
    if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0) {
        *error = describe("stream info", found);
        return failed(SystemFailures::ofLibav(found));
    }
    return input;
}

// Clockwise degrees that turn the stream's stored pictures upright (0, 90, 180 or 270).
inline int uprightRotation(const AVStream* stream)
{
    const auto* matrix
        = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise))
        return 0;
    int clockwise = static_cast<int>(std::lround(-counterClockwise)) % 360;
    if (clockwise < 0)
        clockwise += 360;
    return ((clockwise + 45) / 90 % 4) * 90;
}

} // namespace Libav
