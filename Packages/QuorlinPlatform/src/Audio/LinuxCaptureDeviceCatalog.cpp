#include "Audio/LinuxCaptureDeviceCatalog.h"

#include "Audio/FakeCaptureDeviceCatalog.h"
#include "Platform/SharedService.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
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
    // The first list is there before the catalog is used (a stuck server costs at most 2 s); later
    // ones come from the subscription.
    startWatching();
    waitForFirstListing();
    // Cameras come and go as device nodes.
    cameras_ = videoInputsNow();
    devWatch_ = new QFileSystemWatcher(this);
    devWatch_->addPath(QStringLiteral("/dev"));
    connect(devWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
        QList<VideoInput> now = videoInputsNow();
        if (now == cameras_)
            return;
        cameras_ = std::move(now);
        emit videoInputsChanged();
    });
}

LinuxCaptureDeviceCatalog::~LinuxCaptureDeviceCatalog()
{
    stopWatching();
}

QList<AudioCaptureSource::Device> LinuxCaptureDeviceCatalog::audioSources() const
{
    std::lock_guard lock(mutex_);
    return audio_;
}

void LinuxCaptureDeviceCatalog::waitForFirstListing()
{
    std::unique_lock lock(mutex_);
    firstListing_.wait_for(lock, std::chrono::seconds(2), [this] { return firstListingDone_; });
}

void LinuxCaptureDeviceCatalog::reconnectAudioIfLost()
{
    // A connection being made (a server slow to answer) is waited for, not made again.
    if (audioLink_.load() != AudioLink::lost)
        return;
    stopWatching();
    {
        std::lock_guard lock(mutex_);
        firstListingDone_ = false;
    }
    listingPending_ = false;
    relist_ = false;
    audioLink_ = AudioLink::connecting;
    startWatching();
    waitForFirstListing();
}

void LinuxCaptureDeviceCatalog::markLost()
{
    audioLink_ = AudioLink::lost;
    finishFirstListing();
}

QList<CaptureDeviceCatalog::VideoInput> LinuxCaptureDeviceCatalog::videoInputs() const
{
    return cameras_;
}

QList<CaptureDeviceCatalog::VideoInput> LinuxCaptureDeviceCatalog::videoInputsNow()
{
    // The V4L2 nodes that capture video (a camera also has metadata nodes, which do not), in the
    // order of their numbers; the node's path is the camera's identifier, as the media layer has it.
    QList<VideoInput> inputs;
    QStringList nodes = QDir(QStringLiteral("/dev")).entryList({ QStringLiteral("video*") }, QDir::System);
    std::sort(nodes.begin(), nodes.end(),
        [](const QString& a, const QString& b) { return a.mid(5).toInt() < b.mid(5).toInt(); });
    // A machine with hundreds of nodes is not a camera list.
    constexpr int maximumNodes = 64;
    for (const QString& node : nodes.mid(0, maximumNodes)) {
        const QByteArray path = QByteArray("/dev/") + node.toLatin1();
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability {};
        const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(fd);
        if (!queried)
            continue;
        const quint32 caps
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        if (!(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
            continue;
        const QString card = QString::fromUtf8(reinterpret_cast<const char*>(capability.card),
            qstrnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
        inputs.append(VideoInput { QString::fromLatin1(path), card.isEmpty() ? node : card });
    }
    return inputs;
}

void LinuxCaptureDeviceCatalog::startWatching()
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) {
        markLost();
        return;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Quorlin devices");
    if (!context_) {
        stopWatching();
        markLost();
        return;
    }
    pa_context_set_state_callback(context_, &LinuxCaptureDeviceCatalog::onContextState, this);
    // Never spawns a server.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(mainloop_) < 0) {
        stopWatching();
        markLost();
    }
}

void LinuxCaptureDeviceCatalog::finishFirstListing()
{
    {
        std::lock_guard lock(mutex_);
        firstListingDone_ = true;
    }
    firstListing_.notify_all();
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
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        catalog->markLost();
    if (state != PA_CONTEXT_READY)
        return;
    catalog->audioLink_ = AudioLink::ready;
    pa_context_set_subscribe_callback(
        context,
        [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* userData) {
            onSubscription(c, int(type), index, userData);
        },
        catalog);
    if (pa_operation* operation = pa_context_subscribe(context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr))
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
            catalog->finishFirstListing();
            if (catalog->relist_) {
                catalog->relist_ = false;
                catalog->listSources();
            }
        },
        this);
    if (operation) {
        pa_operation_unref(operation);
    } else {
        listingPending_ = false;
        finishFirstListing();
    }
}
