#pragma once

#include <QuorlinPlatform/Permissions/PermissionService.h>

// Answers what a test sets; everything is granted at first.
class FakePermissionService : public PermissionService {
public:
    bool hasScreenRecordingAccess() override;
    bool hasMicrophoneAccess() override;
    bool hasCameraAccess() override;

    bool screenRecording = true;
    bool microphone = true;
    bool camera = true;
};
