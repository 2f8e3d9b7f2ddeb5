#include "Permissions/LinuxPermissionService.h"

#include "Permissions/PulseSourceList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

LinuxPermissionService::LinuxPermissionService(QString deviceDirectory, std::chrono::milliseconds soundServerTimeout)
    : deviceDirectory_(std::move(deviceDirectory))
    , soundServerTimeout_(soundServerTimeout)
{
}

bool LinuxPermissionService::hasScreenRecordingAccess()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opened;
}

bool LinuxPermissionService::hasMicrophoneAccess()
{
    const auto sources = PulseSourceList::read(soundServerTimeout_);
    if (!sources)
        return false;
    for (const PulseSourceList::Source& source : *sources) {
        if (!source.isMonitor)
            return true;
    }
    return false;
}

bool LinuxPermissionService::hasCameraAccess()
{
    static const QRegularExpression videoDevice(QStringLiteral("^video[0-9]+$"));
    const QDir directory(deviceDirectory_);
    const QStringList names = directory.entryList({ QStringLiteral("video*") }, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!videoDevice.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(directory.filePath(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            return true;
        }
    }
    return false;
}
