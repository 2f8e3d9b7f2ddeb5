#pragma once

#include <QString>

// Whether this application may read the screen now; when it may not, the user is told why with
// the caller's texts (PermissionFlows in the running application). Every capture and recording
// asks before it starts.
class ScreenAccessCheck {
public:
    virtual ~ScreenAccessCheck() = default;

    // True when the screen can be read now; otherwise false, after explaining.
    virtual bool ensureScreenRecordingPermission(const QString& message, const QString& information) = 0;
};
