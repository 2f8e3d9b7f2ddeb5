#include "Media/AudioSpliceWriter.h"

#include "Media/LibavSupport.h"

#include <algorithm>
#include <limits>

struct AudioSpliceWriter::Resampler {
    Libav::Swr swr;
    int fromRate = 0;
    std::vector<float> output;
};

AudioSpliceWriter::AudioSpliceWriter(AudioFileWriter& writer, int sampleRate)
    : writer_(writer)
    , rate_(sampleRate)
{
}

AudioSpliceWriter::~AudioSpliceWriter() = default;

bool AudioSpliceWriter::appendSilence(qint64 frames)
{
    constexpr qint64 chunk = 1 << 14;
    std::vector<float> zeros(size_t(std::min(frames, chunk)) * 2, 0.0f);
    for (qint64 left = frames; left > 0;) {
        const qint64 take = std::min(left, chunk);
        if (!putStereo(zeros.data(), take))
            return false;
        left -= take;
    }
    return true;
}

bool AudioSpliceWriter::copyToEnd(AudioFileReader& reader, qint64 a)
{
    return copy(reader, a, std::numeric_limits<qint64>::max());
}

bool AudioSpliceWriter::copy(AudioFileReader& reader, qint64 a, qint64 b)
{
    const int channels = reader.info().channels;
    const int rate = reader.info().sampleRate;
    if (channels <= 0 || rate <= 0)
        return false;
    if (&reader != blockReader_) {
        blockReader_ = &reader;
        block_.clear();
        blockFirst_ = 0;
    }
    const auto blockFrames = [&] { return qint64(block_.size()) / channels; };
    const qint64 blockEnd = blockFirst_ + blockFrames();
    const bool inBlock = a >= blockFirst_ && a < blockEnd;
    // Close ahead: read on; elsewhere: seek (a little early, so the decoder settles).
    if (!inBlock && !(a >= blockEnd && a - blockEnd < qint64(rate) * 5)) {
        if (!reader.seekBefore(std::max<qint64>(0, a - 4096)))
            return false;
        block_.clear();
        blockFirst_ = 0;
    }
    bool ok = true;
    qint64 next = a;
    while (next < b) {
        const qint64 first = blockFirst_;
        const qint64 end = first + blockFrames();
        if (next >= first && next < end) {
            const qint64 take = std::min(b, end) - next;
            if (!put(block_.data() + (next - first) * channels, channels, rate, take))
                return false;
            next += take;
            continue;
        }
        const qsizetype frames = reader.read(block_, &blockFirst_);
        if (frames < 0) {
            ok = false;
            break;
        }
        if (frames == 0) {
            block_.clear();
            break; // the source ends before the range does
        }
        if (blockFirst_ > next) {
            // A hole in the source (or a seek that landed late): what is missing is silence.
            const qint64 gap = std::min(blockFirst_, b) - next;
            std::vector<float> silence(size_t(gap) * size_t(channels), 0.0f);
            if (!put(silence.data(), channels, rate, gap))
                return false;
            next += gap;
        }
    }
    // What the resampler still holds belongs to this run.
    if (resampler_ && resampler_->swr) {
        auto& output = resampler_->output;
        output.resize(4096 * 2);
        for (;;) {
            auto* target = reinterpret_cast<uint8_t*>(output.data());
            const int drained = swr_convert(resampler_->swr.get(), &target, 4096, nullptr, 0);
            if (drained < 0)
                return false;
            if (drained == 0)
                break;
            if (!putStereo(output.data(), drained))
                return false;
        }
        resampler_->swr.reset();
    }
    return ok;
}

bool AudioSpliceWriter::put(const float* source, int channels, int rate, qint64 frames)
{
    stereo_.resize(size_t(frames) * 2);
    if (channels == 1) {
        for (qint64 i = 0; i < frames; ++i)
            stereo_[2 * i] = stereo_[2 * i + 1] = source[i];
    } else if (channels == 2) {
        std::copy(source, source + frames * 2, stereo_.begin());
    } else {
        // More than two channels: even ones to the left, odd ones to the right.
        const int leftCount = (channels + 1) / 2;
        const int rightCount = channels / 2;
        for (qint64 i = 0; i < frames; ++i) {
            float left = 0, right = 0;
            for (int c = 0; c < channels; ++c)
                (c % 2 ? right : left) += source[i * channels + c];
            stereo_[2 * i] = left / leftCount;
            stereo_[2 * i + 1] = right / rightCount;
        }
    }
    if (rate == rate_)
        return putStereo(stereo_.data(), frames);

    if (!resampler_)
        resampler_ = std::make_unique<Resampler>();
    if (!resampler_->swr || resampler_->fromRate != rate) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, rate_, &stereo, AV_SAMPLE_FMT_FLT, rate, 0, nullptr)
                < 0
            || swr_init(raw) < 0) {
            swr_free(&raw);
            return false;
        }
        resampler_->swr.reset(raw);
        resampler_->fromRate = rate;
    }
    const int capacity = swr_get_out_samples(resampler_->swr.get(), int(frames));
    if (capacity < 0)
        return false;
    auto& output = resampler_->output;
    output.resize(size_t(capacity) * 2 + 2);
    auto* target = reinterpret_cast<uint8_t*>(output.data());
    const auto* input = reinterpret_cast<const uint8_t*>(stereo_.data());
    const int converted = swr_convert(resampler_->swr.get(), &target, capacity, &input, int(frames));
    if (converted < 0)
        return false;
    return putStereo(output.data(), converted);
}

bool AudioSpliceWriter::putStereo(const float* stereo, qint64 frames)
{
    if (frames <= 0)
        return true;
    if (!writer_.append(stereo, frames, double(cursor_) / rate_))
        return false;
    cursor_ += frames;
    if (keepGoing && !keepGoing()) {
        stopped_ = true;
        return false;
    }
    return true;
}
