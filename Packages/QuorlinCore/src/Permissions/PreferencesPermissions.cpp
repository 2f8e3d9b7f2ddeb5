#include "Permissions/PreferencesPermissions.h"

#include <QuorlinPlatform/Permissions/PermissionService.h>

bool PreferencesPermissions::hasScreenRecordingAccess()
{
    return PermissionService::shared().hasScreenRecordingAccess();
}

bool PreferencesPermissions::hasMicrophoneAccess()
{
    return PermissionService::shared().hasMicrophoneAccess();
}

bool PreferencesPermissions::hasCameraAccess()
{
    return PermissionService::shared().hasCameraAccess();
}
