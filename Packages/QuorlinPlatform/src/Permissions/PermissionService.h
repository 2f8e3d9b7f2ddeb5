#pragma once

#include <memory>

// What the system currently lets the application use. Queries only: none of them asks the user
// anything or changes a setting.
class PermissionService {
public:
    virtual ~PermissionService() = default;

    // Global shortcuts and input can be watched and sent: the X display opens and offers the XTest
    // and XInput2 extensions.
    virtual bool hasAccessibilityAccess() = 0;
    // The screen can be read: the X display opens and hands over a piece of the root window
    // (shared memory or GetImage).
    virtual bool hasScreenRecordingAccess() = 0;
    // A microphone can be recorded: the sound server offers a capture source that is not the
    // monitor of an output.
    virtual bool hasMicrophoneAccess() = 0;
    // A camera can be opened: some video capture device opens for reading.
    virtual bool hasCameraAccess() = 0;

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static PermissionService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<PermissionService> service);
};
