#pragma once

// The application's own surfaces as the tools reach them: the capture panel and the status item
// (ApplicationShell in the running application). Until the launch builds a surface, its calls do
// nothing.
class ShellControls {
public:
    virtual ~ShellControls() = default;

    virtual void hideCapturePanel() = 0;
    virtual void showCapturePanel() = 0;
    // The status item's menu, built again (a new language, a new state of the tools).
    virtual void setupMenuBar() = 0;
    virtual void ensureStatusItemAttached() = 0;
    virtual void scheduleStatusItemReconciliation() = 0;
    // The status item's icon follows the recording and the mode.
    virtual void updateStatusIcon() = 0;
};
