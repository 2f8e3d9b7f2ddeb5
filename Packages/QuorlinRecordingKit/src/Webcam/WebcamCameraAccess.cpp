#include "Webcam/WebcamCameraAccess.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<int()>& statusProvider()
{
    static std::function<int()> provider;
    return provider;
}

} // namespace

QString WebcamCameraAccess::statusName(int status)
{
    switch (status) {
    case notDetermined:
        return QStringLiteral("notDetermined");
    case restricted:
        return QStringLiteral("restricted");
    case denied:
        return QStringLiteral("denied");
    case authorized:
        return QStringLiteral("authorized");
    default:
        return QStringLiteral("unknown(%1)").arg(status);
    }
}

void WebcamCameraAccess::setStatusProvider(std::function<int()> provider)
{
    statusProvider() = std::move(provider);
}

int WebcamCameraAccess::nodeStatus(const QString& deviceDirectory)
{
    static const QRegularExpression videoNode(QStringLiteral("^video[0-9]+$"));
    const QDir directory(deviceDirectory);
    int refused = 0;
    int seen = 0;
    for (const QString& name : directory.entryList({ QStringLiteral("video*") }, QDir::System | QDir::Files, QDir::Name)) {
        if (!videoNode.match(name).hasMatch())
            continue;
        ++seen;
        const QByteArray path = QFile::encodeName(directory.filePath(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            return authorized;
        }
        if (errno == EACCES)
            ++refused;
    }
    return seen > 0 && refused == seen ? denied : authorized;
}

void WebcamCameraAccess::requestCameraPermission(const std::function<void(CameraPermissionResult)>& completion)
{
    const int status = statusProvider() ? statusProvider()() : nodeStatus();
    quorlinLog(QStringLiteral("Quorlin Webcam: authorization status = %1").arg(statusName(status)));
    UserDefaults::standard().setValue(QString::fromLatin1(requestAttemptedKey), true);
    CameraPermissionResult result = CameraPermissionResult::denied;
    if (status == restricted)
        result = CameraPermissionResult::restricted;
    else if (status == authorized)
        result = CameraPermissionResult::granted;
    if (completion)
        completion(result);
}

bool WebcamCameraAccess::openCameraSystemSettings()
{
    return SystemSettingsLink::camera();
}

QList<DeviceDiscoveryCache::Device> WebcamCameraAccess::availableVideoDevices()
{
    return DeviceDiscoveryCache::shared().videoDevices();
}

std::optional<DeviceDiscoveryCache::Device> WebcamCameraAccess::defaultVideoDevice()
{
    const QList<DeviceDiscoveryCache::Device> devices = availableVideoDevices();
    if (devices.isEmpty())
        return std::nullopt;
    return devices.first();
}
