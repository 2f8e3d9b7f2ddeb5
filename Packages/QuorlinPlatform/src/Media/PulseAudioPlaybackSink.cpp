#include "Media/PulseAudioPlaybackSink.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>

std::unique_ptr<AudioPlaybackSink> AudioPlaybackSink::create()
{
    return std::make_unique<PulseAudioPlaybackSink>();
}

PulseAudioPlaybackSink::~PulseAudioPlaybackSink()
{
    close();
}

void PulseAudioPlaybackSink::close()
{
    if (stream_)
        pa_simple_free(stream_);
    stream_ = nullptr;
}

bool PulseAudioPlaybackSink::open(int sampleRate, int channels, QString* error)
{
    close();
    if (sampleRate <= 0 || sampleRate > 768000 || channels <= 0 || channels > int(PA_CHANNELS_MAX)) {
        if (error)
            *error = QStringLiteral("unsupported format");
        return false;
    }
    pa_sample_spec spec {};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<uint32_t>(sampleRate);
    spec.channels = static_cast<uint8_t>(channels);
    const size_t frameBytes = pa_frame_size(&spec);
    const auto bytesFor = [&](double seconds) {
        return static_cast<uint32_t>(std::lround(seconds * sampleRate) * frameBytes);
    };
    pa_buffer_attr attributes {};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = bytesFor(queueSeconds);
    attributes.prebuf = bytesFor(startSeconds);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    int code = 0;
    stream_ = pa_simple_new(nullptr, "Quorlin", PA_STREAM_PLAYBACK, nullptr, "Session replay", &spec, nullptr,
        &attributes, &code);
    if (!stream_) {
        if (error)
            *error = QString::fromUtf8(pa_strerror(code));
        return false;
    }
    channels_ = channels;
    return true;
}

bool PulseAudioPlaybackSink::write(const float* interleaved, qsizetype frames)
{
    if (!stream_ || frames <= 0)
        return stream_ != nullptr;
    int code = 0;
    const size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(channels_) * sizeof(float);
    if (pa_simple_write(stream_, interleaved, bytes, &code) < 0) {
        close();
        return false;
    }
    return true;
}

void PulseAudioPlaybackSink::flush()
{
    if (!stream_)
        return;
    int code = 0;
    pa_simple_flush(stream_, &code);
}

double PulseAudioPlaybackSink::latency()
{
    if (!stream_)
        return 0;
    int code = 0;
    const pa_usec_t usec = pa_simple_get_latency(stream_, &code);
    if (usec == static_cast<pa_usec_t>(-1))
        return 0;
    return static_cast<double>(usec) / 1e6;
}
