#include "Permissions/FakePermissionService.h"

bool FakePermissionService::hasAccessibilityAccess()
{
    return accessibility;
}

bool FakePermissionService::hasScreenRecordingAccess()
{
    ++screenRecordingQueries;
    return screenRecording;
}

bool FakePermissionService::hasMicrophoneAccess()
{
    return microphone;
}

bool FakePermissionService::hasCameraAccess()
{
    return camera;
}
