#include "Permissions/FakePermissionService.h"

bool FakePermissionService::hasScreenRecordingAccess()
{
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
