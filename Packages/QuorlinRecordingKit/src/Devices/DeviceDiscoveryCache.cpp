#include "Devices/DeviceDiscoveryCache.h"

#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>

#include <QGuiApplication>

DeviceDiscoveryCache::DeviceDiscoveryCache(CaptureDeviceCatalog& catalog, QObject* parent)
    : QObject(parent)
    , catalog_(catalog)
{
    refresh();
    connect(&catalog_, &CaptureDeviceCatalog::audioSourcesChanged, this, &DeviceDiscoveryCache::refresh);
    connect(&catalog_, &CaptureDeviceCatalog::videoInputsChanged, this, &DeviceDiscoveryCache::refresh);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
    }
}

DeviceDiscoveryCache& DeviceDiscoveryCache::shared()
{
    // Lives as long as the application object; made on the main thread at the panel's first show.
    static DeviceDiscoveryCache* cache = new DeviceDiscoveryCache(CaptureDeviceCatalog::shared(), qApp);
    return *cache;
}

void DeviceDiscoveryCache::refresh()
{
    QList<Device> audio;
    for (const AudioCaptureSource::Device& source : catalog_.audioSources()) {
        if (!source.isMonitor)
            audio.append(Device { source.name, source.description.isEmpty() ? source.name : source.description });
    }
    QList<Device> video;
    for (const CaptureDeviceCatalog::VideoInput& input : catalog_.videoInputs())
        video.append(Device { input.id, input.description });
    audioDevices_ = std::move(audio);
    emit audioDevicesChanged();
    videoDevices_ = std::move(video);
    emit videoDevicesChanged();
}
