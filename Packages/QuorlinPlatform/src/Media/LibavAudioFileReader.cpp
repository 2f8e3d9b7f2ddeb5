#include "Media/AudioFileReader.h"
#include "Media/LibavSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The demuxers a reader may use: what the editors open, nothing that follows links elsewhere.
constexpr const char* allowedFormats = "mov,mp4,m4a,3gp,3g2,mj2,wav,mp3,aac,matroska,webm";

class LibavAudioFileReader : public AudioFileReader {
public:
    const AudioStreamInfo& info() const override { return info_; }

    AudioFileReader::OpenStatus open(const QString& path, const char* formats, const std::atomic<bool>* interrupt,
        QString* error, SystemFailure* failure)
    {
        AVIOInterruptCB callback { nullptr, nullptr };
        if (interrupt) {
            callback.callback = [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; };
            callback.opaque = const_cast<std::atomic<bool>*>(interrupt);
        }
        input_ = Libav::openLocalInput(path, formats, error, interrupt ? &callback : nullptr, failure);
        if (!input_)
            return OpenStatus::unreadable;
        // From here on a failure is of the file's content.
        *failure = SystemFailure::damaged;
        const AVCodec* codec = nullptr;
        streamIndex_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex_ == AVERROR_STREAM_NOT_FOUND) {
            *error = QStringLiteral("no audio stream");
            return OpenStatus::noAudio;
        }
        // The first audio stream, as the editors promise, not libav's favourite.
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            if (input_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                streamIndex_ = int(i);
                break;
            }
        }
        AVStream* stream = input_->streams[streamIndex_];
        codec = avcodec_find_decoder(stream->codecpar->codec_id);
        const int channels = stream->codecpar->ch_layout.nb_channels;
        const int rate = stream->codecpar->sample_rate;
        if (!codec || channels < 1 || channels > maximumChannels || rate < 1 || rate > maximumSampleRate) {
            *error = QStringLiteral("unsupported audio stream");
            *failure = SystemFailure::unsupported;
            return OpenStatus::unreadable;
        }
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0) {
            *error = QStringLiteral("decoder");
            return OpenStatus::unreadable;
        }
        decoder_->pkt_timebase = stream->time_base;
        if (const int result = avcodec_open2(decoder_.get(), codec, nullptr); result < 0) {
            *error = Libav::describe("decoder", result);
            *failure = SystemFailures::ofLibav(result);
            return OpenStatus::unreadable;
        }
        info_.sampleRate = rate;
        info_.channels = channels;
        info_.isAac = stream->codecpar->codec_id == AV_CODEC_ID_AAC;
        info_.bitRate = stream->codecpar->bit_rate;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            info_.duration = double(stream->duration) * av_q2d(stream->time_base);
        else if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
            info_.duration = double(input_->duration) / AV_TIME_BASE;
        if (!std::isfinite(info_.duration) || info_.duration < 0)
            info_.duration = 0;
        // Everything but the chosen stream is skipped by the demuxer.
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            input_->streams[i]->discard = int(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_) {
            *failure = SystemFailure::outOfMemory;
            return OpenStatus::unreadable;
        }
        return OpenStatus::opened;
    }

    qsizetype read(std::vector<float>& interleaved, qint64* firstFrame) override
    {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received >= 0) {
                const qsizetype frames = convert(interleaved);
                av_frame_unref(frame_.get());
                if (frames < 0)
                    return -1;
                if (frames == 0)
                    continue;
                if (firstFrame)
                    *firstFrame = position_;
                position_ += frames;
                return frames;
            }
            if (received == AVERROR_EOF)
                return 0;
            if (received != AVERROR(EAGAIN))
                return -1;
            if (ended_) {
                return 0;
            }
            const int result = av_read_frame(input_.get(), packet_.get());
            if (result < 0) {
                ended_ = true;
                avcodec_send_packet(decoder_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == streamIndex_) {
                const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
                // A damaged packet is dropped; the decoder carries on with the next.
                if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet_.get());
                    return -1;
                }
            }
            av_packet_unref(packet_.get());
        }
    }

    bool seekBefore(qint64 frame) override
    {
        AVStream* stream = input_->streams[streamIndex_];
        const qint64 target
            = av_rescale_q(std::max<qint64>(0, frame), AVRational { 1, info_.sampleRate }, stream->time_base);
        if (av_seek_frame(input_.get(), streamIndex_, target, AVSEEK_FLAG_BACKWARD) < 0
            && av_seek_frame(input_.get(), streamIndex_, 0, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        avcodec_flush_buffers(decoder_.get());
        ended_ = false;
        positionKnown_ = false;
        return true;
    }

private:
    qsizetype convert(std::vector<float>& out)
    {
        const int frames = frame_->nb_samples;
        const int channels = frame_->ch_layout.nb_channels;
        if (frames <= 0)
            return 0;
        if (channels != info_.channels || frame_->sample_rate != info_.sampleRate)
            return -1; // a stream that changes its layout half way is not followed
        if (!positionKnown_) {
            positionKnown_ = true;
            if (frame_->pts != AV_NOPTS_VALUE)
                position_ = av_rescale_q(frame_->pts, decoder_->pkt_timebase, AVRational { 1, info_.sampleRate });
            else
                position_ = 0;
        }
        out.resize(size_t(frames) * size_t(channels));
        const auto format = AVSampleFormat(frame_->format);
        if (format == AV_SAMPLE_FMT_FLT) {
            std::memcpy(out.data(), frame_->data[0], out.size() * sizeof(float));
            return frames;
        }
        if (format == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < channels; ++c) {
                const auto* plane = reinterpret_cast<const float*>(frame_->extended_data[c]);
                float* target = out.data() + c;
                for (int i = 0; i < frames; ++i, target += channels)
                    *target = plane[i];
            }
            return frames;
        }
        if (!swr_ || swrFormat_ != format) {
            SwrContext* raw = nullptr;
            if (swr_alloc_set_opts2(&raw, &frame_->ch_layout, AV_SAMPLE_FMT_FLT, info_.sampleRate, &frame_->ch_layout,
                    format, info_.sampleRate, 0, nullptr)
                    < 0
                || swr_init(raw) < 0) {
                swr_free(&raw);
                return -1;
            }
            swr_.reset(raw);
            swrFormat_ = format;
        }
        auto* target = reinterpret_cast<uint8_t*>(out.data());
        const int converted
            = swr_convert(swr_.get(), &target, frames, const_cast<const uint8_t**>(frame_->extended_data), frames);
        if (converted < 0)
            return -1;
        out.resize(size_t(converted) * size_t(channels));
        return converted;
    }

    Libav::Input input_;
    Libav::CodecContext decoder_;
    Libav::Packet packet_;
    Libav::Frame frame_;
    Libav::Swr swr_;
    AVSampleFormat swrFormat_ = AV_SAMPLE_FMT_NONE;
    AudioStreamInfo info_;
    int streamIndex_ = -1;
    qint64 position_ = 0;
    bool positionKnown_ = false;
    bool ended_ = false;
};

} // namespace

AudioFileReader::OpenResult AudioFileReader::open(const QString& path)
{
    return open(path, allowedFormats);
}

AudioFileReader::OpenResult AudioFileReader::open(const QString& path, const char* formats)
{
    return open(path, formats, nullptr);
}

AudioFileReader::OpenResult AudioFileReader::open(
    const QString& path, const char* formats, const std::atomic<bool>* interrupt)
{
    OpenResult result;
    auto reader = std::make_unique<LibavAudioFileReader>();
    result.status = reader->open(path, formats ? formats : allowedFormats, interrupt, &result.error, &result.failure);
    if (result.status == OpenStatus::opened)
        result.reader = std::move(reader);
    return result;
}
