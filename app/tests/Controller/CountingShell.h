#pragma once

#include <QuorlinApp/Controller/ShellControls.h>

// The capture panel and the status item as the tools reach them, counted.
struct CountingShell : ShellControls {
    void hideCapturePanel() override { ++panelHides; }
    void showCapturePanel() override { ++panelShows; }
    void setupMenuBar() override { }
    void ensureStatusItemAttached() override { }
    void scheduleStatusItemReconciliation() override { }
    void updateStatusIcon() override { }

    int panelHides = 0;
    int panelShows = 0;
};
