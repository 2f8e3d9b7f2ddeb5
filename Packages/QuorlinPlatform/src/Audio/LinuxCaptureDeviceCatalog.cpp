#include "Audio/LinuxCaptureDeviceCatalog.h"

#include "Audio/FakeCaptureDeviceCatalog.h"
#include "Permissions/PulseSourceList.h"
#include "Platform/SharedService.h"

#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <chrono>

namespace {

using Catalogs = SharedService<CaptureDeviceCatalog, FakeCaptureDeviceCatalog, LinuxCaptureDeviceCatalog>;

AudioCaptureSource::Device deviceOf(const pa_source_info* info)
{
    AudioCaptureSource::Device device;
    device.name = QString::fromUtf8(info->name);
    device.description = QString::fromUtf8(info->description ? info->description : "");
    device.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX || device.name.endsWith(QLatin1String(".monitor"));
    return device;
}

} // namespace

CaptureDeviceCatalog& CaptureDeviceCatalog::shared()
{
    return Catalogs::get();
}

void CaptureDeviceCatalog::setShared(std::unique_ptr<CaptureDeviceCatalog> catalog)
{
    Catalogs::set(std::move(catalog));
}

LinuxCaptureDeviceCatalog::LinuxCaptureDeviceCatalog()
{
    // The first list is there before the catalog is used; later ones come from the subscription.
    if (const auto sources = PulseSourceList::read(std::chrono::milliseconds(2000))) {
        for (const PulseSourceList::Source& source : *sources)
            audio_.append(AudioCaptureSource::Device { source.name, source.description, source.isMonitor });
    }
    startWatching();
    // The media layer's watch belongs to the application, so that it ends with the media layer and
    // not at the process's exit, when the catalog goes.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        media_ = new QMediaDevices(app);
        connect(media_, &QMediaDevices::videoInputsChanged, this, &CaptureDeviceCatalog::videoInputsChanged);
    }
}

LinuxCaptureDeviceCatalog::~LinuxCaptureDeviceCatalog()
{
    delete media_.data();
    stopWatching();
}

QList<AudioCaptureSource::Device> LinuxCaptureDeviceCatalog::audioSources() const
{
    std::lock_guard lock(mutex_);
    return audio_;
}

QList<CaptureDeviceCatalog::VideoInput> LinuxCaptureDeviceCatalog::videoInputs() const
{
    QList<VideoInput> inputs;
    for (const QCameraDevice& camera : QMediaDevices::videoInputs())
        inputs.append(VideoInput { QString::fromUtf8(camera.id()), camera.description() });
    return inputs;
}

void LinuxCaptureDeviceCatalog::startWatching()
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_)
        return;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Quorlin devices");
    if (!context_) {
        stopWatching();
        return;
    }
    pa_context_set_state_callback(context_, &LinuxCaptureDeviceCatalog::onContextState, this);
    // Never spawns a server.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(mainloop_) < 0)
        stopWatching();
}

void LinuxCaptureDeviceCatalog::stopWatching()
{
    if (!mainloop_)
        return;
    pa_threaded_mainloop_stop(mainloop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
}

void LinuxCaptureDeviceCatalog::onContextState(pa_context* context, void* self)
{
    auto* catalog = static_cast<LinuxCaptureDeviceCatalog*>(self);
    if (pa_context_get_state(context) != PA_CONTEXT_READY)
        return;
    pa_context_set_subscribe_callback(
        context,
        [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* userData) {
            onSubscription(c, int(type), index, userData);
        },
        catalog);
    if (pa_operation* operation = pa_context_subscribe(
            context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
            nullptr))
        pa_operation_unref(operation);
    // Whatever changed between the first list and the subscription.
    catalog->listSources();
}

void LinuxCaptureDeviceCatalog::onSubscription(pa_context*, int type, uint32_t, void* self)
{
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // Sources added or removed, or the server's defaults changed; a source's volume is no news.
    if ((facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind != PA_SUBSCRIPTION_EVENT_CHANGE)
        || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<LinuxCaptureDeviceCatalog*>(self)->listSources();
}

void LinuxCaptureDeviceCatalog::listSources()
{
    // Runs on the watcher thread, one listing at a time: an event during a listing asks for one more.
    if (listingPending_) {
        relist_ = true;
        return;
    }
    listingPending_ = true;
    listing_.clear();
    pa_operation* operation = pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int endOfList, void* userData) {
            auto* catalog = static_cast<LinuxCaptureDeviceCatalog*>(userData);
            if (endOfList == 0 && info) {
                catalog->listing_.append(deviceOf(info));
                return;
            }
            catalog->listingPending_ = false;
            if (endOfList > 0) {
                {
                    std::lock_guard lock(catalog->mutex_);
                    catalog->audio_ = catalog->listing_;
                }
                QMetaObject::invokeMethod(
                    catalog, [catalog] { emit catalog->audioSourcesChanged(); }, Qt::QueuedConnection);
            }
            if (catalog->relist_) {
                catalog->relist_ = false;
                catalog->listSources();
            }
        },
        this);
    if (operation)
        pa_operation_unref(operation);
    else
        listingPending_ = false;
}
