#include "Media/FfmpegScreenVideoWriter.h"

#include "Media/FragmentedMp4Tail.h"

#include <QuorlinPlatform/Platform/LazyLibraries.h>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The video track's clock: fine enough for any frame rate, the usual one of MPEG streams.
constexpr AVRational videoTimeBase { 1, 90000 };

// The picture's pixels lent to swscale for one call: a frame without a buffer of its own would be
// copied whole before every conversion.
void keepPixels(void*, uint8_t*)
{
}

// How swscale resamples. A picture of the video's own size is only converted. Any other size is
// filtered, also a display a few rows off (1080 rows into 1072): taking the nearest rows would be
// cheaper but drops one row in a hundred or more, and a one-pixel line on such a row (a table
// rule, an underline) would vanish from the recording. Area averaging keeps every row; on a
// slight shrink it gives the bilinear filter's picture (luma within a step of 1 on screen
// pictures). Its colour is taken at full width and then halved by the same averaging of pixel
// pairs that swscale's own halving does, which runs in plain C: that way the conversion takes
// about 60 % of the time.
int conversionFlags(const QSize& source, const QSize& target)
{
    return source == target ? SWS_POINT : SWS_AREA | SWS_FULL_CHR_H_INP;
}

int usableCores()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

// How many 1080p30 streams' worth of pixels a second, rounded up.
int fullHDLoads(const QSize& size, int framesPerSecond)
{
    const double pixelRate = double(size.width()) * size.height() * std::max(1, framesPerSecond);
    return std::max(1, int(std::ceil(pixelRate / (1920.0 * 1080.0 * 30.0))));
}

// Conversion threads for a live stream: one per 1080p30 load. One thread converts a 1080p
// picture in a few milliseconds, well inside a frame's time; more only add hand-over costs.
int liveConversionThreads(const QSize& source, int framesPerSecond)
{
    return std::min(fullHDLoads(source, framesPerSecond), usableCores());
}

// Encoder threads for a live stream: four per 1080p30 load, which encode at several times the
// pace on a busy machine. x264's own choice (half again the cores, each a frame in flight) spends
// about a third more CPU on the same frames.
int liveEncoderThreads(const QSize& size, int framesPerSecond)
{
    return std::min(4 * fullHDLoads(size, framesPerSecond), std::max(2, usableCores()));
}

} // namespace

std::unique_ptr<ScreenVideoWriter> ScreenVideoWriter::create(const ScreenVideoWriterSettings& settings)
{
    return std::make_unique<FfmpegScreenVideoWriter>(settings);
}

FfmpegScreenVideoWriter::FfmpegScreenVideoWriter(ScreenVideoWriterSettings settings)
    : settings_(std::move(settings))
{
    // The encoders' statistics stay out of the application's log; failures come back as errors.
    av_log_set_level(AV_LOG_ERROR);
}

FfmpegScreenVideoWriter::~FfmpegScreenVideoWriter()
{
    if (status_ == Status::writing)
        cancelWriting();
}

bool FfmpegScreenVideoWriter::fail(const QString& reason, int code)
{
    if (!error_) {
        error_ = reason;
        // A write that failed leaves its error with the file, whichever step met it (a picture, a
        // sound packet, the interleaving of both).
        const MediaWriteFailure file = Libav::fileFailureOf(output_.get());
        failure_ = file != MediaWriteFailure::none ? file
            : code < 0                             ? Libav::writeFailureOf(code)
                                                   : MediaWriteFailure::other;
    }
    status_ = Status::failed;
    return false;
}

bool FfmpegScreenVideoWriter::startWriting()
{
    if (status_ != Status::unknown)
        return false;
    if (settings_.width < 2 || settings_.height < 2 || settings_.width % 2 || settings_.height % 2)
        return fail(QStringLiteral("video size %1x%2 is not even").arg(settings_.width).arg(settings_.height));
    if (!LazyLibraries::available(LazyLibraries::media))
        return fail(QStringLiteral("the FFmpeg libraries cannot be loaded"));
    const QByteArray path = settings_.path.toUtf8();
    AVFormatContext* raw = nullptr;
    const QByteArray container = settings_.container == QLatin1String("mov") ? QByteArray("mov") : QByteArray("mp4");
    if (int result = avformat_alloc_output_context2(&raw, nullptr, container.constData(), path.constData());
        result < 0 || !raw)
        return fail(Libav::describe("MP4 muxer", result));
    output_.reset(raw);
    // A track that falls silent holds the other one back for at most two seconds, and every
    // packet reaches the disk at once, so a crash loses at most the fragment being filled.
    output_->max_interleave_delta = 2000000;
    output_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    if (!openVideo())
        return false;
    if (settings_.systemAudio) {
        audio_ = std::make_unique<AacTrackEncoder>();
        QString reason;
        if (!audio_->open(output_.get(), audioSampleRate, audioChannels, audioBitRate, &reason))
            return fail(reason);
    }
    if (int result = avio_open(&output_->pb, path.constData(), AVIO_FLAG_WRITE); result < 0)
        return fail(Libav::describe("open file", result), result);
    fileOpened_ = true;
    AVDictionary* options = nullptr;
    // Fragments of one second, each starting at a key frame; the file plays at any point.
    if (settings_.fragmented) {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
    } else if (settings_.fastStart) {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int result = avformat_write_header(output_.get(), &options);
    av_dict_free(&options);
    if (result < 0)
        return fail(Libav::describe("MP4 header", result), result);
    // The muxer may have changed the streams' time bases: packets are written in them.
    videoTrack_.open(output_.get(), videoStream_);
    if (audio_) {
        audio_->headerWritten();
        audio_->follow(&videoTrack_);
    }
    headerWritten_ = true;
    status_ = Status::writing;
    return true;
}

AVRational FfmpegScreenVideoWriter::timeBase() const
{
    return settings_.frameTimeBase ? AVRational { 1, std::max(1, settings_.frameRate) } : videoTimeBase;
}

bool FfmpegScreenVideoWriter::openVideo()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return fail(QStringLiteral("no libx264 encoder"));
    videoStream_ = avformat_new_stream(output_.get(), nullptr);
    video_.reset(avcodec_alloc_context3(codec));
    if (!videoStream_ || !video_)
        return fail(QStringLiteral("out of memory"));
    const int fps = std::max(1, settings_.frameRate);
    video_->width = settings_.width;
    video_->height = settings_.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = timeBase();
    video_->framerate = AVRational { fps, 1 };
    video_->bit_rate = settings_.bitRate;
    if (settings_.capBitRate) {
        // A one-second buffer at the average rate: the film keeps to its rate over any second.
        video_->rc_max_rate = settings_.bitRate;
        video_->rc_buffer_size = settings_.bitRate;
    }
    video_->gop_size = fps;
    video_->max_b_frames = 0;
    video_->thread_count
        = settings_.live ? liveEncoderThreads(QSize(settings_.width, settings_.height), settings_.frameRate) : 0;
    video_->color_range = AVCOL_RANGE_MPEG;
    if (output_->oformat->flags & AVFMT_GLOBALHEADER)
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "profile", "high", 0);
    av_dict_set(&options, "preset", settings_.preset.toUtf8().constData(), 0);
    // Scene cuts may add key frames, never take one away: there is one at least every second.
    QString params = QStringLiteral("keyint=%1:bframes=0").arg(fps);
    // Live pictures take the quickest motion search and sub-pixel refinement: a fifth less
    // encoder time than the preset's own, at the same size and quality within a tenth of a dB on
    // moving test pictures. The 8×8 transform stays.
    // No look-ahead either: it holds a dozen pictures back, which a still screen (a picture each
    // half second) makes six seconds that a crash loses, its last change with them. Without it
    // only the frame threads' few pictures are in flight. A slide with a moving pointer encodes a
    // fifth faster at the same size, still above 60 dB.
    if (settings_.live)
        params += QStringLiteral(":me=dia:subme=1:rc-lookahead=0:sync-lookahead=0");
    av_dict_set(&options, "x264-params", params.toUtf8().constData(), 0);
    const int result = avcodec_open2(video_.get(), codec, &options);
    av_dict_free(&options);
    if (result < 0)
        return fail(Libav::describe("H.264 encoder", result));
    avcodec_parameters_from_context(videoStream_->codecpar, video_.get());
    videoStream_->time_base = timeBase();
    yuv_.reset(av_frame_alloc());
    source_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!yuv_ || !source_ || !packet_)
        return fail(QStringLiteral("out of memory"));
    yuv_->format = AV_PIX_FMT_YUV420P;
    yuv_->width = settings_.width;
    yuv_->height = settings_.height;
    if (int allocated = av_frame_get_buffer(yuv_.get(), 0); allocated < 0)
        return fail(Libav::describe("video frame", allocated));
    return true;
}

bool FfmpegScreenVideoWriter::appendVideo(const QImage& picture, double seconds)
{
    if (status_ != Status::writing)
        return false;
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return fail(QStringLiteral("empty picture"));
    const QImage::Format format = picture.format();
    const QImage image = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    if (!sws_ || swsSource_ != image.size()) {
        SwsContext* context = sws_alloc_context();
        if (!context)
            return fail(QStringLiteral("out of memory"));
        av_opt_set_int(context, "srcw", image.width(), 0);
        av_opt_set_int(context, "srch", image.height(), 0);
        av_opt_set_int(context, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(context, "dstw", settings_.width, 0);
        av_opt_set_int(context, "dsth", settings_.height, 0);
        av_opt_set_int(context, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(
            context, "sws_flags", conversionFlags(image.size(), QSize(settings_.width, settings_.height)), 0);
        // Slices of the picture convert in parallel.
        av_opt_set_int(context, "threads",
            settings_.live ? liveConversionThreads(image.size(), settings_.frameRate) : usableCores(), 0);
        if (int result = sws_init_context(context, nullptr, nullptr); result < 0) {
            sws_freeContext(context);
            return fail(Libav::describe("colour conversion", result));
        }
        sws_.reset(context);
        swsSource_ = image.size();
    }
    if (int writable = av_frame_make_writable(yuv_.get()); writable < 0)
        return fail(Libav::describe("video frame", writable));
    av_frame_unref(source_.get());
    source_->format = AV_PIX_FMT_BGRA;
    source_->width = image.width();
    source_->height = image.height();
    source_->data[0] = const_cast<uint8_t*>(image.constBits());
    source_->linesize[0] = int(image.bytesPerLine());
    source_->buf[0]
        = av_buffer_create(source_->data[0], size_t(image.sizeInBytes()), keepPixels, nullptr, AV_BUFFER_FLAG_READONLY);
    if (!source_->buf[0])
        return fail(QStringLiteral("out of memory"));
    const int converted = sws_scale_frame(sws_.get(), yuv_.get(), source_.get());
    // The buffer only borrows the picture's pixels; the conversion holds no reference after it.
    av_frame_unref(source_.get());
    if (converted < 0)
        return fail(Libav::describe("colour conversion", converted));
    hasPicture_ = true;
    return encodePicture(seconds);
}

bool FfmpegScreenVideoWriter::appendRepeatedVideo(double seconds)
{
    if (status_ != Status::writing)
        return false;
    // The last conversion is still in `yuv_`: only a conversion writes there.
    if (!hasPicture_)
        return fail(QStringLiteral("no picture to repeat"));
    return encodePicture(seconds);
}

bool FfmpegScreenVideoWriter::encodePicture(double seconds)
{
    const AVRational base = timeBase();
    // A time not past the previous picture's (stamps closer than the clock's tick, or repeated)
    // goes one tick after it: the encoder and the muxer take rising times only.
    int64_t pts = std::llround(seconds * base.den / base.num);
    if (lastPicturePts_ && pts <= *lastPicturePts_)
        pts = *lastPicturePts_ + 1;
    lastPicturePts_ = pts;
    yuv_->pts = pts;
    if (int result = avcodec_send_frame(video_.get(), yuv_.get()); result < 0)
        return fail(Libav::describe("H.264 encode", result));
    ++framesWritten_;
    return writeVideoPackets();
}

bool FfmpegScreenVideoWriter::writeVideoPackets()
{
    for (;;) {
        const int result = avcodec_receive_packet(video_.get(), packet_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return fail(Libav::describe("H.264 encode", result));
        // Each picture lasts until the next one; the track writer sets that when the next comes.
        packet_->duration = 0;
        av_packet_rescale_ts(packet_.get(), video_->time_base, videoStream_->time_base);
        const bool wroteBefore = videoTrack_.hasWritten();
        if (int written = videoTrack_.write(packet_.get()); written < 0)
            return fail(Libav::describe("write video", written), written);
        if (!wroteBefore && videoTrack_.hasWritten() && audio_) {
            QString reason;
            if (!audio_->releaseWaiting(&reason))
                return fail(reason);
        }
    }
}

bool FfmpegScreenVideoWriter::finishVideoTrack()
{
    // The last picture lasts one frame (the file's length counts it).
    const int64_t frame = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(video_->framerate), videoStream_->time_base));
    if (int written = videoTrack_.finish(frame); written < 0)
        return fail(Libav::describe("write video", written), written);
    QString reason;
    if (audio_ && !audio_->releaseWaiting(&reason))
        return fail(reason);
    return true;
}

bool FfmpegScreenVideoWriter::appendAudio(const float* interleavedStereo, qsizetype frames, double seconds)
{
    if (status_ != Status::writing || !audio_)
        return false;
    // The encoder's first packet starts its priming before the first sample. Sound from the very
    // start would put that packet before zero, and the muxer would then move the whole file, the
    // pictures too, later by the priming: the sound's first few milliseconds go instead.
    if (const double earliest = audio_->primingSeconds(); seconds < earliest) {
        const qsizetype skip
            = std::min<qsizetype>(frames, qsizetype(std::llround((earliest - seconds) * audioSampleRate)));
        interleavedStereo += skip * audioChannels;
        frames -= skip;
        seconds = earliest;
        if (frames <= 0)
            return true;
    }
    QString reason;
    if (!audio_->append(interleavedStereo, frames, seconds, &reason))
        return fail(reason);
    return true;
}

bool FfmpegScreenVideoWriter::finishWriting()
{
    if (status_ != Status::writing)
        return false;
    avcodec_send_frame(video_.get(), nullptr);
    if (!writeVideoPackets() || !finishVideoTrack())
        return false;
    if (audio_) {
        QString reason;
        if (!audio_->finish(&reason))
            return fail(reason);
    }
    if (int result = av_write_trailer(output_.get()); result < 0)
        return fail(Libav::describe("MP4 trailer", result), result);
    if (int closed = Libav::closeOutputFile(output_.get()); closed < 0)
        return fail(Libav::describe("MP4 close", closed), closed);
    closeFile();
    fileOpened_ = false;
    status_ = Status::completed;
    return true;
}

void FfmpegScreenVideoWriter::cancelWriting()
{
    if (status_ == Status::completed)
        return;
    // What is muxed so far is in whole fragments on disk; the partly filled one is dropped.
    if (output_ && output_->pb)
        avio_flush(output_->pb);
    closeFile();
    if (status_ != Status::failed)
        status_ = Status::cancelled;
    // A write that failed half way through a fragment (a full disk) left its first part in the
    // file, where players stop with an error: it goes, and so does its room on the disk. So does
    // a fragment torn as the file was closed at its end.
    if (std::exchange(fileOpened_, false) && settings_.fragmented)
        playablePart_ = FragmentedMp4Tail::cutAfterLastWholeFragment(settings_.path).wholeFragments > 0;
}

void FfmpegScreenVideoWriter::closeFile()
{
    output_.reset();
    headerWritten_ = false;
}
