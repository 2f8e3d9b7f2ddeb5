#pragma once

#include <QuorlinPlatform/Permissions/PermissionService.h>

#include <QString>

#include <chrono>

// Linux has no permission prompts for these devices; access is whether the device can be used
// right now. Each query looks afresh.
class LinuxPermissionService : public PermissionService {
public:
    // deviceDirectory: where video devices ("video0", …) are looked for. soundServerTimeout: the
    // longest a microphone query waits for the sound server.
    explicit LinuxPermissionService(QString deviceDirectory = QStringLiteral("/dev"),
        std::chrono::milliseconds soundServerTimeout = std::chrono::milliseconds(1500));

    bool hasAccessibilityAccess() override;
    bool hasScreenRecordingAccess() override;
    bool hasMicrophoneAccess() override;
    bool hasCameraAccess() override;

private:
    QString deviceDirectory_;
    std::chrono::milliseconds soundServerTimeout_;
};
