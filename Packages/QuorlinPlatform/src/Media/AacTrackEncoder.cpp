#include "Media/AacTrackEncoder.h"

#include <algorithm>
#include <cmath>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool AacTrackEncoder::open(AVFormatContext* output, int sampleRate, int channels, int bitRate, QString* error)
{
    output_ = output;
    sampleRate_ = sampleRate;
    channels_ = std::clamp(channels, 1, 2);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        setError(error, QStringLiteral("no AAC encoder"));
        return false;
    }
    stream_ = avformat_new_stream(output, nullptr);
    codec_.reset(avcodec_alloc_context3(codec));
    if (!stream_ || !codec_) {
        setError(error, QStringLiteral("out of memory"));
        return false;
    }
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = sampleRate_;
    av_channel_layout_default(&codec_->ch_layout, channels_);
    codec_->bit_rate = bitRate;
    codec_->time_base = AVRational { 1, sampleRate_ };
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int result = avcodec_open2(codec_.get(), codec, nullptr); result < 0) {
        setError(error, Libav::describe("AAC encoder", result));
        return false;
    }
    avcodec_parameters_from_context(stream_->codecpar, codec_.get());
    stream_->time_base = codec_->time_base;
    track_.open(output, stream_);
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels_, sampleRate_));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    planes_.assign(channels_, {});
    return fifo_ && frame_ && packet_;
}

void AacTrackEncoder::headerWritten()
{
}

double AacTrackEncoder::encodedSeconds() const
{
    return double(nextFramePts_) / sampleRate_;
}

bool AacTrackEncoder::append(const float* interleaved, qsizetype frames, double seconds, QString* error)
{
    if (!codec_ || frames <= 0)
        return true;
    qint64 start = std::llround(seconds * sampleRate_);
    const qint64 slack = std::llround(slackSeconds * sampleRate_);
    qsizetype skip = 0;
    qint64 silence = 0;
    if (!started_) {
        started_ = true;
        firstSample_ = queuedEnd_ = nextFramePts_ = std::max<qint64>(0, start);
        if (start < 0)
            skip = qsizetype(std::min<qint64>(frames, -start));
    } else if (start > queuedEnd_ + slack) {
        silence = start - queuedEnd_;
        if (silence > std::llround(longestGapSeconds * sampleRate_)) {
            // Too long to fill: flush what is queued and carry on from the new stamp.
            if (!encodeAvailable(true, error))
                return false;
            queuedEnd_ = nextFramePts_ = start;
            silence = 0;
        }
    } else if (start < queuedEnd_ - slack) {
        skip = qsizetype(std::min<qint64>(frames, queuedEnd_ - start));
    }
    if (silence > 0) {
        for (auto& plane : planes_)
            plane.assign(size_t(silence), 0.0f);
        std::vector<void*> pointers;
        for (auto& plane : planes_)
            pointers.push_back(plane.data());
        av_audio_fifo_write(fifo_.get(), pointers.data(), int(silence));
        queuedEnd_ += silence;
    }
    const qsizetype count = frames - skip;
    if (count > 0) {
        for (int c = 0; c < channels_; ++c)
            planes_[c].resize(size_t(count));
        // The source may carry more channels than the track (stereo into mono is averaged).
        for (qsizetype i = 0; i < count; ++i) {
            const float* sample = interleaved + (skip + i) * 2;
            if (channels_ == 2) {
                planes_[0][i] = sample[0];
                planes_[1][i] = sample[1];
            } else {
                planes_[0][i] = 0.5f * (sample[0] + sample[1]);
            }
        }
        std::vector<void*> pointers;
        for (auto& plane : planes_)
            pointers.push_back(plane.data());
        if (av_audio_fifo_write(fifo_.get(), pointers.data(), int(count)) < count) {
            setError(error, QStringLiteral("audio buffer full"));
            return false;
        }
        queuedEnd_ += count;
    }
    return encodeAvailable(false, error);
}

bool AacTrackEncoder::encodeAvailable(bool flush, QString* error)
{
    const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_.get()) >= frameSize || (flush && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
        av_frame_unref(frame_.get());
        frame_->nb_samples = count;
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = sampleRate_;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        if (int result = av_frame_get_buffer(frame_.get(), 0); result < 0) {
            setError(error, Libav::describe("audio frame", result));
            return false;
        }
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), count);
        frame_->pts = nextFramePts_;
        nextFramePts_ += count;
        if (int result = avcodec_send_frame(codec_.get(), frame_.get()); result < 0) {
            setError(error, Libav::describe("AAC encode", result));
            return false;
        }
        if (!writePackets(error))
            return false;
        if (count < frameSize)
            break; // a short frame ends the track
    }
    return true;
}

bool AacTrackEncoder::writePackets(QString* error)
{
    for (;;) {
        const int result = avcodec_receive_packet(codec_.get(), packet_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            setError(error, Libav::describe("AAC encode", result));
            return false;
        }
        // Each packet lasts until the next one (the track writer sets it), over a gap too.
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        if (int written = track_.write(packet_.get()); written < 0) {
            setError(error, Libav::describe("write audio", written));
            return false;
        }
    }
}

bool AacTrackEncoder::releaseWaiting(QString* error)
{
    if (int written = track_.release(false); written < 0) {
        setError(error, Libav::describe("write audio", written));
        return false;
    }
    return true;
}

bool AacTrackEncoder::finish(QString* error)
{
    if (!codec_)
        return true;
    if (started_ && !encodeAvailable(true, error))
        return false;
    avcodec_send_frame(codec_.get(), nullptr);
    if (!writePackets(error))
        return false;
    const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    if (int written = track_.finish(av_rescale_q(frameSize, codec_->time_base, stream_->time_base)); written < 0) {
        setError(error, Libav::describe("write audio", written));
        return false;
    }
    return true;
}
