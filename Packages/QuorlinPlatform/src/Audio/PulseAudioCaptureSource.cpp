#include "Audio/PulseAudioCaptureSource.h"

#include "Audio/FakeAudioCaptureSource.h"
#include "Permissions/PulseSourceList.h"
#include "Platform/PlatformMode.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>

namespace {

// A run of pieces ends when nothing more came for this long; a steady stream of pieces closer
// together than that is still handed over at least this often.
constexpr pa_usec_t gatherQuietUsec = 5000;
constexpr double gatherLongestSeconds = 0.1;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void reportError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<AudioCaptureSource> AudioCaptureSource::create()
{
    if (Platform::useFakes())
        return std::make_unique<FakeAudioCaptureSource>();
    return std::make_unique<PulseAudioCaptureSource>();
}

std::optional<QList<AudioCaptureSource::Device>> AudioCaptureSource::devices()
{
    if (Platform::useFakes())
        return FakeAudioCaptureSource::scriptedDevices();
    const auto sources = PulseSourceList::read(std::chrono::milliseconds(2000));
    if (!sources)
        return std::nullopt;
    QList<Device> devices;
    for (const PulseSourceList::Source& source : *sources)
        devices.append(Device { source.name, source.description, source.isMonitor });
    return devices;
}

PulseAudioCaptureSource::~PulseAudioCaptureSource()
{
    close();
}

bool PulseAudioCaptureSource::open(
    const std::optional<QString>& device, bool monitorOfDefaultOutput, Handler handler, QString* error)
{
    close();
    handler_ = std::move(handler);
    lost_ = lostHandler_;
    lostReported_ = false;
    // No sample of the stream was captured before it was asked for.
    stamper_ = AudioClockStamper(captureRate_, steadySeconds());
    gathered_.clear();
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) {
        reportError(error, QStringLiteral("no PulseAudio main loop"));
        return false;
    }
    pa_threaded_mainloop_lock(mainloop_);
    auto fail = [&](const QString& reason) {
        pa_threaded_mainloop_unlock(mainloop_);
        reportError(error, reason);
        close();
        return false;
    };
    if (pa_threaded_mainloop_start(mainloop_) < 0)
        return fail(QStringLiteral("cannot start the PulseAudio main loop"));
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Quorlin");
    pa_context_set_state_callback(context_, &PulseAudioCaptureSource::onContextState, this);
    // Never spawns a server: a missing one is a failure to open.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(QStringLiteral("PulseAudio: %1").arg(QString::fromUtf8(pa_strerror(pa_context_errno(context_)))));
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return fail(
                QStringLiteral("PulseAudio: %1").arg(QString::fromUtf8(pa_strerror(pa_context_errno(context_)))));
        pa_threaded_mainloop_wait(mainloop_);
    }
    const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, uint32_t(captureRate_), uint8_t(channels) };
    stream_ = pa_stream_new(context_, "Quorlin recording", &spec, nullptr);
    if (!stream_)
        return fail(QStringLiteral("PulseAudio: cannot make a record stream"));
    pa_stream_set_state_callback(stream_, &PulseAudioCaptureSource::onStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseAudioCaptureSource::onRead, this);
    pa_buffer_attr attributes {};
    attributes.maxlength = uint32_t(-1);
    attributes.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(deliveryMilliseconds_) * 1000, &spec));
    const QByteArray name = monitorOfDefaultOutput ? QByteArray("@DEFAULT_MONITOR@")
        : device                                   ? device->toUtf8()
                                                   : QByteArray();
    if (pa_stream_connect_record(
            stream_, name.isEmpty() ? nullptr : name.constData(), &attributes, PA_STREAM_ADJUST_LATENCY)
        < 0)
        return fail(QStringLiteral("PulseAudio: %1").arg(QString::fromUtf8(pa_strerror(pa_context_errno(context_)))));
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            return fail(QStringLiteral("PulseAudio: cannot record from %1: %2")
                            .arg(QString::fromUtf8(name.isEmpty() ? QByteArray("the default source") : name),
                                QString::fromUtf8(pa_strerror(pa_context_errno(context_)))));
        pa_threaded_mainloop_wait(mainloop_);
    }
    streaming_ = true;
    pa_threaded_mainloop_unlock(mainloop_);
    return true;
}

void PulseAudioCaptureSource::onContextState(pa_context* context, void* self)
{
    auto* source = static_cast<PulseAudioCaptureSource*>(self);
    pa_threaded_mainloop_signal(source->mainloop_, 0);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        source->reportLost(
            QStringLiteral("PulseAudio: %1").arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
}

void PulseAudioCaptureSource::onStreamState(pa_stream* stream, void* self)
{
    auto* source = static_cast<PulseAudioCaptureSource*>(self);
    pa_threaded_mainloop_signal(source->mainloop_, 0);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        source->reportLost(QStringLiteral("PulseAudio: the record stream ended"));
}

void PulseAudioCaptureSource::reportLost(const QString& reason)
{
    // Only a stream that was running is lost; a failure while opening is the open's own.
    if (!streaming_ || lostReported_.exchange(true))
        return;
    {
        std::lock_guard lock(handlerMutex_);
        handler_ = {};
    }
    if (lost_)
        lost_(reason);
}

void PulseAudioCaptureSource::onRead(pa_stream*, size_t bytes, void* self)
{
    static_cast<PulseAudioCaptureSource*>(self)->read(bytes);
}

void PulseAudioCaptureSource::read(size_t)
{
    const double arrival = steadySeconds();
    bool added = false;
    for (;;) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            break;
        const size_t values = bytes / sizeof(float) / channels * channels;
        if (values > 0) {
            if (data) {
                const auto* samples = static_cast<const float*>(data);
                gathered_.insert(gathered_.end(), samples, samples + values);
            } else {
                // A hole in the stream: silence of that length keeps the time line.
                gathered_.resize(gathered_.size() + values, 0.0f);
            }
            added = true;
        }
        pa_stream_drop(stream_);
    }
    if (!added)
        return;
    if (!gatherTimer_) {
        gatheredFirstArrival_ = arrival;
        gatherTimer_ = pa_context_rttime_new(
            context_, pa_rtclock_now() + gatherQuietUsec, &PulseAudioCaptureSource::onGatherTimer, this);
        if (!gatherTimer_) {
            gatheredLastArrival_ = arrival;
            deliverGathered();
            return;
        }
    }
    gatheredLastArrival_ = arrival;
}

void PulseAudioCaptureSource::onGatherTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    auto* source = static_cast<PulseAudioCaptureSource*>(self);
    const double now = steadySeconds();
    // More came a moment ago: the run may go on.
    if (now - source->gatheredLastArrival_ < double(gatherQuietUsec) / 1e6
        && now - source->gatheredFirstArrival_ < gatherLongestSeconds) {
        pa_context_rttime_restart(source->context_, source->gatherTimer_, pa_rtclock_now() + gatherQuietUsec);
        return;
    }
    source->deliverGathered();
}

void PulseAudioCaptureSource::deliverGathered()
{
    if (gatherTimer_) {
        pa_threaded_mainloop_get_api(mainloop_)->time_free(gatherTimer_);
        gatherTimer_ = nullptr;
    }
    const auto frames = qsizetype(gathered_.size() / channels);
    if (frames > 0) {
        const double seconds = stamper_.stamp(frames, gatheredLastArrival_);
        std::lock_guard lock(handlerMutex_);
        if (handler_)
            handler_(gathered_.data(), frames, seconds);
    }
    gathered_.clear();
}

void PulseAudioCaptureSource::close()
{
    streaming_ = false;
    if (!mainloop_) {
        std::lock_guard lock(handlerMutex_);
        handler_ = {};
        return;
    }
    pa_threaded_mainloop_lock(mainloop_);
    // What was gathered is the stream's last samples: they go to the handler before it goes.
    deliverGathered();
    {
        std::lock_guard lock(handlerMutex_);
        handler_ = {};
    }
    if (stream_) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
}
