#include "Media/VideoEditRenderer.h"

#include "Media/AacTrackEncoder.h"
#include "Media/LibavSupport.h"
#include "Media/MediaFileLength.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The output's video clock: fine enough for any frame rate, exact for 1/600-s edit points.
constexpr AVRational outputTimeBase { 1, 90000 };
// Half a 1/600-s tick: times this close count as equal.
constexpr double timeSlack = 1.0 / 1200;

Libav::Input openMovie(const QString& path, QString* error)
{
    return Libav::openLocalInput(path, Libav::movieFormats, error);
}

int firstStream(AVFormatContext* input, AVMediaType type)
{
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == type)
            return int(i);
    }
    return -1;
}

double streamSeconds(const AVStream* stream, int64_t stamp)
{
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return double(stamp - start) * av_q2d(stream->time_base);
}

double fileDuration(AVFormatContext* input, int videoIndex)
{
    if (videoIndex >= 0) {
        const AVStream* stream = input->streams[videoIndex];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return double(input->duration) / AV_TIME_BASE;
    return 0;
}

// The file's own length (the end of its last packet); the header's figure only when that cannot
// be read. A fragmented recording's header can say less, and an edit up to "the end" then drops
// the tail.
double fileLength(const QString& path, AVFormatContext* input, int videoIndex)
{
    return MediaFileLength::read(path).value_or(fileDuration(input, videoIndex));
}

double streamFrameRate(const AVStream* stream)
{
    for (const AVRational rate : { stream->avg_frame_rate, stream->r_frame_rate }) {
        if (rate.num > 0 && rate.den > 0) {
            const double fps = av_q2d(rate);
            if (fps > 0 && fps <= 1000)
                return fps;
        }
    }
    return 0;
}

Libav::CodecContext openDecoder(const AVStream* stream, QString* error)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        *error = QStringLiteral("no decoder");
        return {};
    }
    Libav::CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        *error = QStringLiteral("decoder");
        return {};
    }
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = 0;
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
        *error = Libav::describe("decoder", opened);
        return {};
    }
    return decoder;
}

struct AudioTrack {
    int streamIndex = -1;
    Libav::CodecContext decoder;
    Libav::Swr swr;
    AacTrackEncoder encoder;
    std::vector<float> stereo;
    bool done = false;
};

class Render {
public:
    explicit Render(const VideoEditRenderer::Options& options)
        : options_(options)
    {
        // The encoders' statistics stay out of the application's log; failures come back as errors.
        av_log_set_level(AV_LOG_ERROR);
    }

    VideoEditRenderer::Result run(
        const QString& sourcePath, const QString& outputPath, const std::vector<VideoEditRenderer::Range>& ranges)
    {
        QString error;
        input_ = openMovie(sourcePath, &error);
        if (!input_)
            return fail(error);
        videoIndex_ = firstStream(input_.get(), AVMEDIA_TYPE_VIDEO);
        const double duration = fileLength(sourcePath, input_.get(), videoIndex_);
        // Stretches outside the file are cut to it; empty ones are left out.
        for (VideoEditRenderer::Range range : ranges) {
            if (!std::isfinite(range.start) || !std::isfinite(range.end))
                continue;
            range.start = std::max(0.0, range.start);
            if (duration > 0)
                range.end = std::min(range.end, duration);
            if (range.end - range.start > timeSlack) {
                ranges_.push_back(range);
                total_ += range.end - range.start;
            }
        }
        if (ranges_.empty()) {
            VideoEditRenderer::Result result = fail(QStringLiteral("empty edit"));
            result.emptyEdit = true;
            return result;
        }
        if (!openOutput(outputPath, &error))
            return fail(error);
        for (const VideoEditRenderer::Range& range : ranges_) {
            if (!renderRange(range, &error))
                return stopped() ? cancelledResult() : fail(error);
            offset_ += range.end - range.start;
        }
        if (stopped())
            return cancelledResult();
        if (!finish(&error))
            return fail(error);
        VideoEditRenderer::Result result;
        result.ok = true;
        return result;
    }

private:
    VideoEditRenderer::Result fail(const QString& error) const
    {
        VideoEditRenderer::Result result;
        result.error = error;
        // What the file met (a full disk shows there first), else why it could not be opened.
        if (output_ && output_->pb && output_->pb->error < 0)
            result.failure = SystemFailures::ofLibav(output_->pb->error);
        else if (openCode_ < 0)
            result.failure = SystemFailures::ofLibav(openCode_);
        return result;
    }

    static VideoEditRenderer::Result cancelledResult()
    {
        VideoEditRenderer::Result result;
        result.error = QStringLiteral("cancelled");
        result.cancelled = true;
        return result;
    }

    bool stopped() const { return options_.cancelled && options_.cancelled->load(); }

    bool openOutput(const QString& outputPath, QString* error)
    {
        AVFormatContext* raw = nullptr;
        const QByteArray path = QFile::encodeName(outputPath);
        // MP4 whatever the name says.
        if (const int made = avformat_alloc_output_context2(&raw, nullptr, "mp4", path.constData()); made < 0) {
            *error = Libav::describe("output", made);
            return false;
        }
        output_.reset(raw);
        if (videoIndex_ >= 0 && !openVideo(error))
            return false;
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            const AVStream* stream = input_->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            auto track = std::make_unique<AudioTrack>();
            track->streamIndex = int(i);
            track->decoder = openDecoder(stream, error);
            if (!track->decoder)
                return false;
            const int channels = std::clamp(track->decoder->ch_layout.nb_channels, 1, 2);
            if (track->decoder->sample_rate <= 0 || track->decoder->sample_rate > 768000) {
                *error = QStringLiteral("unsupported audio");
                return false;
            }
            if (!track->encoder.open(
                    output_.get(), track->decoder->sample_rate, channels, VideoEditRenderer::audioBitRate, error))
                return false;
            audio_.push_back(std::move(track));
        }
        if (const int opened = avio_open(&output_->pb, path.constData(), AVIO_FLAG_WRITE); opened < 0) {
            openCode_ = opened;
            *error = Libav::describe("open file", opened);
            return false;
        }
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int written = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        if (written < 0) {
            *error = Libav::describe("MP4 header", written);
            return false;
        }
        for (auto& track : audio_)
            track->encoder.headerWritten();
        return true;
    }

    bool openVideo(QString* error)
    {
        const AVStream* source = input_->streams[videoIndex_];
        if (source->codecpar->width <= 0 || source->codecpar->height <= 0
            || source->codecpar->width > VideoEditRenderer::maximumFrameSide
            || source->codecpar->height > VideoEditRenderer::maximumFrameSide) {
            *error = QStringLiteral("unsupported picture size");
            return false;
        }
        videoDecoder_ = openDecoder(source, error);
        if (!videoDecoder_)
            return false;
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            *error = QStringLiteral("no libx264 encoder");
            return false;
        }
        videoStream_ = avformat_new_stream(output_.get(), nullptr);
        videoEncoder_.reset(avcodec_alloc_context3(codec));
        if (!videoStream_ || !videoEncoder_) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        const double sourceRate = streamFrameRate(source);
        const double fps = options_.transform ? std::max(1, options_.frameRate) : (sourceRate > 0 ? sourceRate : 30);
        frameTicks_ = std::max<int64_t>(1, std::llround(outputTimeBase.den / fps));
        // x264 wants even sides in 4:2:0.
        width_ = std::max(2, source->codecpar->width & ~1);
        height_ = std::max(2, source->codecpar->height & ~1);
        videoEncoder_->width = width_;
        videoEncoder_->height = height_;
        videoEncoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        videoEncoder_->time_base = outputTimeBase;
        videoEncoder_->framerate = av_d2q(fps, 100000);
        videoEncoder_->sample_aspect_ratio = source->codecpar->sample_aspect_ratio;
        videoEncoder_->color_range = source->codecpar->color_range;
        videoEncoder_->color_primaries = source->codecpar->color_primaries;
        videoEncoder_->color_trc = source->codecpar->color_trc;
        videoEncoder_->colorspace = source->codecpar->color_space;
        videoEncoder_->thread_count = 0;
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            videoEncoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", VideoEditRenderer::preset, 0);
        av_dict_set_int(&options, "crf", VideoEditRenderer::crf, 0);
        // No reordering: each frame's decode time is its show time, so the MP4's track length is
        // the last frame's time plus its duration, also where frames are seconds apart.
        av_dict_set(&options, "x264-params", "bframes=0", 0);
        const int opened = avcodec_open2(videoEncoder_.get(), codec, &options);
        av_dict_free(&options);
        if (opened < 0) {
            *error = Libav::describe("H.264 encoder", opened);
            return false;
        }
        avcodec_parameters_from_context(videoStream_->codecpar, videoEncoder_.get());
        videoStream_->time_base = outputTimeBase;
        size_t size = 0;
        if (const uint8_t* matrix = av_stream_get_side_data(source, AV_PKT_DATA_DISPLAYMATRIX, &size);
            matrix && size >= 9 * sizeof(int32_t)) {
            if (uint8_t* copy = av_stream_new_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX, size))
                std::memcpy(copy, matrix, size);
        }
        held_.reset(av_frame_alloc());
        lastFrame_.reset(av_frame_alloc());
        decoded_.reset(av_frame_alloc());
        converted_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!held_ || !lastFrame_ || !decoded_ || !converted_ || !packet_) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        return true;
    }

    // ------------------------------------------------------------ one stretch

    bool renderRange(const VideoEditRenderer::Range& range, QString* error)
    {
        range_ = range;
        haveHeld_ = false;
        started_ = false;
        nextSample_ = 0;
        videoDone_ = videoIndex_ < 0;
        for (auto& track : audio_) {
            track->done = false;
            avcodec_flush_buffers(track->decoder.get());
        }
        if (videoDecoder_)
            avcodec_flush_buffers(videoDecoder_.get());
        // To the key frame at or before the start; audio follows the same place in the file.
        const int seekStream = videoIndex_ >= 0 ? videoIndex_ : (audio_.empty() ? -1 : audio_.front()->streamIndex);
        if (seekStream >= 0) {
            const AVStream* stream = input_->streams[seekStream];
            const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            const int64_t target = start + int64_t(std::floor(range.start / av_q2d(stream->time_base)));
            if (av_seek_frame(input_.get(), seekStream, target, AVSEEK_FLAG_BACKWARD) < 0)
                av_seek_frame(input_.get(), seekStream, start, AVSEEK_FLAG_BACKWARD);
        }
        Libav::Packet packet(av_packet_alloc());
        if (!packet) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        while (!allDone()) {
            if (stopped()) {
                *error = QStringLiteral("cancelled");
                return false;
            }
            const int read = av_read_frame(input_.get(), packet.get());
            if (read < 0) {
                if (read != AVERROR_EOF) {
                    *error = Libav::describe("read", read);
                    return false;
                }
                if (!drain(error))
                    return false;
                break;
            }
            const bool ok = dispatch(packet.get(), error);
            av_packet_unref(packet.get());
            if (!ok)
                return false;
        }
        return endVideoRange(error);
    }

    bool allDone() const
    {
        if (!videoDone_)
            return false;
        for (const auto& track : audio_) {
            if (!track->done)
                return false;
        }
        return true;
    }

    bool dispatch(const AVPacket* packet, QString* error)
    {
        if (packet->stream_index == videoIndex_ && !videoDone_) {
            if (const int sent = avcodec_send_packet(videoDecoder_.get(), packet); sent < 0 && sent != AVERROR(EAGAIN))
                return true; // a damaged packet: its frame is missing, the rest plays
            return receiveVideo(error);
        }
        for (auto& track : audio_) {
            if (track->streamIndex == packet->stream_index && !track->done) {
                if (avcodec_send_packet(track->decoder.get(), packet) < 0)
                    return true;
                return receiveAudio(*track, error);
            }
        }
        return true;
    }

    bool drain(QString* error)
    {
        if (videoDecoder_ && !videoDone_) {
            avcodec_send_packet(videoDecoder_.get(), nullptr);
            if (!receiveVideo(error))
                return false;
        }
        for (auto& track : audio_) {
            if (track->done)
                continue;
            avcodec_send_packet(track->decoder.get(), nullptr);
            if (!receiveAudio(*track, error))
                return false;
        }
        return true;
    }

    // ------------------------------------------------------------ video

    bool receiveVideo(QString* error)
    {
        while (!videoDone_) {
            const int received = avcodec_receive_frame(videoDecoder_.get(), decoded_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return true; // undecodable frame: skipped
            const int64_t stamp
                = decoded_->best_effort_timestamp != AV_NOPTS_VALUE ? decoded_->best_effort_timestamp : decoded_->pts;
            const double t
                = stamp == AV_NOPTS_VALUE ? range_.start : streamSeconds(input_->streams[videoIndex_], stamp);
            if (!takeVideoFrame(t, error))
                return false;
        }
        return true;
    }

    // `decoded_` holds the frame shown from `t` on (source seconds).
    bool takeVideoFrame(double t, QString* error)
    {
        const double a = range_.start;
        const double b = range_.end;
        if (options_.transform) {
            // Every output sample before this frame shows the frame held until now.
            if (haveHeld_ && !emitSamplesBefore(std::min(t, b), error))
                return false;
            if (t >= b - timeSlack)
                videoDone_ = true;
            else
                holdDecoded();
            return true;
        }
        if (t < a - timeSlack) {
            holdDecoded();
            return true;
        }
        if (t >= b - timeSlack) {
            videoDone_ = true;
            av_frame_unref(decoded_.get());
            return true;
        }
        if (!started_ && t > a + timeSlack && haveHeld_ && !encode(held_.get(), offset_, error))
            return false;
        started_ = true;
        const bool ok = encode(decoded_.get(), offset_ + (t - a), error);
        av_frame_unref(decoded_.get());
        report(t - a);
        return ok;
    }

    void holdDecoded()
    {
        av_frame_unref(held_.get());
        av_frame_move_ref(held_.get(), decoded_.get());
        haveHeld_ = true;
    }

    // Sampling: output frames at the fixed rate, each the source frame on screen at its time.
    bool emitSamplesBefore(double sourceTime, QString* error)
    {
        const double fps = double(outputTimeBase.den) / double(frameTicks_);
        for (;;) {
            const double s = double(nextSample_) / fps;
            if (range_.start + s >= sourceTime - 1e-9 || range_.start + s >= range_.end - 1e-9)
                return true;
            if (!encode(held_.get(), offset_ + s, error))
                return false;
            ++nextSample_;
            report(s);
        }
    }

    bool endVideoRange(QString* error)
    {
        if (videoIndex_ < 0 || !haveHeld_)
            return true;
        if (options_.transform)
            return emitSamplesBefore(range_.end, error);
        // No frame began inside the stretch (it is shorter than a frame, or lies past the last
        // one): the frame on screen at its start stands for it.
        if (!started_) {
            started_ = true;
            if (!encode(held_.get(), offset_, error))
                return false;
        }
        // A screen recording writes a frame only when the picture changes, so its last frame may
        // stay up for seconds: it is repeated one frame before the stretch's end, so that the
        // picture lasts as long as the stretch (and its sound).
        const double frame = double(frameTicks_) / outputTimeBase.den;
        const double end = offset_ + (range_.end - range_.start);
        if (lastFrame_->buf[0] && lastSeconds_ < end - 1.5 * frame)
            return encode(lastFrame_.get(), end - frame, error);
        return true;
    }

    bool encode(AVFrame* frame, double outputSeconds, QString* error)
    {
        const int64_t pts = std::llround(outputSeconds * outputTimeBase.den);
        if (pts <= lastPts_)
            return true; // two source frames on one output tick: the first stays
        AVFrame* send = frame;
        if (options_.transform || frame->format != AV_PIX_FMT_YUV420P || frame->width != width_
            || frame->height != height_) {
            if (!convert(frame, outputSeconds, error))
                return false;
            send = converted_.get();
        } else {
            av_frame_unref(converted_.get());
            av_frame_ref(converted_.get(), frame);
            send = converted_.get();
        }
        send->pts = pts;
        send->pict_type = AV_PICTURE_TYPE_NONE;
        lastPts_ = pts;
        lastSeconds_ = outputSeconds;
        if (frame != lastFrame_.get()) {
            av_frame_unref(lastFrame_.get());
            av_frame_ref(lastFrame_.get(), frame);
        }
        if (const int sent = avcodec_send_frame(videoEncoder_.get(), send); sent < 0) {
            *error = Libav::describe("H.264 encode", sent);
            return false;
        }
        av_frame_unref(converted_.get());
        return writeVideoPackets(error);
    }

    bool convert(const AVFrame* frame, double outputSeconds, QString* error)
    {
        av_frame_unref(converted_.get());
        converted_->format = AV_PIX_FMT_YUV420P;
        converted_->width = width_;
        converted_->height = height_;
        if (const int made = av_frame_get_buffer(converted_.get(), 0); made < 0) {
            *error = Libav::describe("video frame", made);
            return false;
        }
        if (!options_.transform) {
            sws_.reset(sws_getCachedContext(sws_.release(), frame->width, frame->height,
                static_cast<AVPixelFormat>(frame->format), width_, height_, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                nullptr, nullptr));
            if (!sws_
                || sws_scale(sws_.get(), frame->data, frame->linesize, 0, frame->height, converted_->data,
                       converted_->linesize)
                    <= 0) {
                *error = QStringLiteral("colour conversion");
                return false;
            }
            return true;
        }
        QImage picture(frame->width, frame->height, QImage::Format_RGB32);
        if (picture.isNull()) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        toRgb_.reset(sws_getCachedContext(toRgb_.release(), frame->width, frame->height,
            static_cast<AVPixelFormat>(frame->format), frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
            nullptr, nullptr, nullptr));
        uint8_t* planes[4] = { picture.bits(), nullptr, nullptr, nullptr };
        int strides[4] = { int(picture.bytesPerLine()), 0, 0, 0 };
        if (!toRgb_ || sws_scale(toRgb_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
            *error = QStringLiteral("colour conversion");
            return false;
        }
        QImage drawn = options_.transform(picture, outputSeconds);
        if (drawn.format() != QImage::Format_RGB32 && drawn.format() != QImage::Format_ARGB32)
            drawn = drawn.convertToFormat(QImage::Format_RGB32);
        if (drawn.isNull()) {
            *error = QStringLiteral("empty frame");
            return false;
        }
        fromRgb_.reset(sws_getCachedContext(fromRgb_.release(), drawn.width(), drawn.height(), AV_PIX_FMT_BGRA, width_,
            height_, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        const uint8_t* source[4] = { drawn.constBits(), nullptr, nullptr, nullptr };
        int sourceStrides[4] = { int(drawn.bytesPerLine()), 0, 0, 0 };
        if (!fromRgb_
            || sws_scale(
                   fromRgb_.get(), source, sourceStrides, 0, drawn.height(), converted_->data, converted_->linesize)
                <= 0) {
            *error = QStringLiteral("colour conversion");
            return false;
        }
        return true;
    }

    bool writeVideoPackets(QString* error)
    {
        for (;;) {
            const int received = avcodec_receive_packet(videoEncoder_.get(), packet_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0) {
                *error = Libav::describe("H.264 encode", received);
                return false;
            }
            packet_->duration = frameTicks_;
            av_packet_rescale_ts(packet_.get(), videoEncoder_->time_base, videoStream_->time_base);
            packet_->stream_index = videoStream_->index;
            if (const int written = av_interleaved_write_frame(output_.get(), packet_.get()); written < 0) {
                *error = Libav::describe("write video", written);
                return false;
            }
        }
    }

    // ------------------------------------------------------------ audio

    bool receiveAudio(AudioTrack& track, QString* error)
    {
        Libav::Frame frame(av_frame_alloc());
        if (!frame) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        const AVStream* stream = input_->streams[track.streamIndex];
        const int rate = track.decoder->sample_rate;
        while (!track.done) {
            const int received = avcodec_receive_frame(track.decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return true;
            const int64_t stamp
                = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            if (stamp == AV_NOPTS_VALUE || frame->nb_samples <= 0 || frame->sample_rate != rate) {
                av_frame_unref(frame.get());
                continue;
            }
            const double t = streamSeconds(stream, stamp);
            const int count = frame->nb_samples;
            if (t >= range_.end - timeSlack) {
                track.done = true;
                break;
            }
            const int first = std::clamp(int(std::ceil((range_.start - t) * rate - 1e-6)), 0, count);
            const int last = std::clamp(int(std::floor((range_.end - t) * rate + 1e-6)), 0, count);
            if (last >= count && t + double(count) / rate >= range_.end - 1e-9)
                track.done = true;
            if (last > first) {
                if (!toStereo(track, *frame, error))
                    return false;
                const double at = offset_ + (t + double(first) / rate - range_.start);
                if (!track.encoder.append(track.stereo.data() + size_t(first) * 2, last - first, at, error))
                    return false;
            }
            av_frame_unref(frame.get());
        }
        return true;
    }

    bool toStereo(AudioTrack& track, const AVFrame& frame, QString* error)
    {
        if (!track.swr) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            SwrContext* raw = nullptr;
            if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, frame.sample_rate,
                    const_cast<AVChannelLayout*>(&frame.ch_layout), static_cast<AVSampleFormat>(frame.format),
                    frame.sample_rate, 0, nullptr)
                    < 0
                || swr_init(raw) < 0) {
                swr_free(&raw);
                *error = QStringLiteral("audio conversion");
                return false;
            }
            track.swr.reset(raw);
        }
        track.stereo.assign(size_t(frame.nb_samples) * 2, 0.0f);
        auto* target = reinterpret_cast<uint8_t*>(track.stereo.data());
        if (swr_convert(track.swr.get(), &target, frame.nb_samples, const_cast<const uint8_t**>(frame.extended_data),
                frame.nb_samples)
            < 0) {
            *error = QStringLiteral("audio conversion");
            return false;
        }
        return true;
    }

    // ------------------------------------------------------------ end

    void report(double withinRange)
    {
        if (options_.progress && total_ > 0)
            options_.progress->store(std::clamp((offset_ + withinRange) / total_, 0.0, 1.0));
    }

    bool finish(QString* error)
    {
        if (videoEncoder_) {
            avcodec_send_frame(videoEncoder_.get(), nullptr);
            if (!writeVideoPackets(error))
                return false;
        }
        for (auto& track : audio_) {
            if (!track->encoder.finish(error))
                return false;
        }
        if (const int written = av_write_trailer(output_.get()); written < 0) {
            *error = Libav::describe("MP4 trailer", written);
            return false;
        }
        if (output_->pb) {
            if (const int closed = avio_closep(&output_->pb); closed < 0) {
                *error = Libav::describe("close file", closed);
                return false;
            }
        }
        return true;
    }

    const VideoEditRenderer::Options& options_;
    Libav::Input input_;
    Libav::Output output_;
    // The code of a failed open of the output file (0: none).
    int openCode_ = 0;
    int videoIndex_ = -1;
    std::vector<VideoEditRenderer::Range> ranges_;
    double total_ = 0;
    double offset_ = 0;
    VideoEditRenderer::Range range_;

    Libav::CodecContext videoDecoder_;
    Libav::CodecContext videoEncoder_;
    AVStream* videoStream_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int64_t frameTicks_ = 3000;
    int64_t lastPts_ = -1;
    Libav::Frame held_;
    // The last source frame encoded, and its output time.
    Libav::Frame lastFrame_;
    double lastSeconds_ = -1;
    Libav::Frame decoded_;
    Libav::Frame converted_;
    Libav::Packet packet_;
    Libav::Sws sws_;
    Libav::Sws toRgb_;
    Libav::Sws fromRgb_;
    bool haveHeld_ = false;
    bool started_ = false;
    bool videoDone_ = false;
    int64_t nextSample_ = 0;

    std::vector<std::unique_ptr<AudioTrack>> audio_;
};

} // namespace

VideoEditRenderer::Result VideoEditRenderer::render(
    const QString& sourcePath, const QString& outputPath, const std::vector<Range>& ranges, const Options& options)
{
    Render render(options);
    return render.run(sourcePath, outputPath, ranges);
}

std::optional<VideoEditRenderer::Info> VideoEditRenderer::probe(const QString& path)
{
    QString error;
    Libav::Input input = openMovie(path, &error);
    if (!input)
        return std::nullopt;
    Info info;
    const int video = firstStream(input.get(), AVMEDIA_TYPE_VIDEO);
    info.duration = fileLength(path, input.get(), video);
    if (video >= 0) {
        const AVStream* stream = input->streams[video];
        info.hasVideo = true;
        info.width = stream->codecpar->width;
        info.height = stream->codecpar->height;
        info.frameRate = streamFrameRate(stream);
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++info.audioTracks;
    }
    return info;
}
