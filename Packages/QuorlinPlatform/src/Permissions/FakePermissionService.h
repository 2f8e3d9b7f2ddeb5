#pragma once

#include <QuorlinPlatform/Permissions/PermissionService.h>

// Answers what a test sets; everything is granted at first.
class FakePermissionService : public PermissionService {
public:
    bool hasAccessibilityAccess() override;
    bool hasScreenRecordingAccess() override;
    bool hasMicrophoneAccess() override;
    bool hasCameraAccess() override;

    bool accessibility = true;
    bool screenRecording = true;
    bool microphone = true;
    bool camera = true;
    int screenRecordingQueries = 0;
};
