#pragma once

#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

#include <QString>

#include <functional>
#include <optional>

// The camera services of the webcam overlay and the webcam stage: whether the camera may be used,
// the help page that explains camera access, and the cameras on offer.
//
// Linux asks nobody for a camera: a video node that opens (or no node at all, so that the next step
// reports the missing camera) means authorised; nodes that all refuse with EACCES mean denied (the
// user is not in the "video" group). The prompt outcome (`deniedAfterInitialRequest`) and the
// policy outcome (`restricted`) never arise here.
class WebcamCameraAccess {
public:
    WebcamCameraAccess() = delete;

    enum class CameraPermissionResult { granted, denied, deniedAfterInitialRequest, restricted };
    // The authorisation states as numbers, as the status log line names them.
    enum Status { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

    static constexpr const char* requestAttemptedKey = "cameraPermissionRequestAttempted";

    // "notDetermined", "restricted", "denied", "authorized", else "unknown(n)".
    static QString statusName(int status);
    // Logs the status, writes the attempted key, and answers once (here: before returning).
    static void requestCameraPermission(const std::function<void(CameraPermissionResult)>& completion);
    // The status of the video nodes in `deviceDirectory` (authorized or denied).
    static int nodeStatus(const QString& deviceDirectory = QStringLiteral("/dev"));
    // Tests: where the status comes from (nothing: the video nodes).
    static void setStatusProvider(std::function<int()> provider);

    // Opens our help page on camera access (never a program of the system).
    static bool openCameraSystemSettings();
    // The cameras the device cache lists; the default is the first.
    static QList<DeviceDiscoveryCache::Device> availableVideoDevices();
    static std::optional<DeviceDiscoveryCache::Device> defaultVideoDevice();
};
