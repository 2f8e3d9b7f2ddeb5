#pragma once

#include <QuorlinPlatform/Desktop/TrayHostStatus.h>

// Announces what the test says: `announceChange()` plays a tray that came or went.
class FakeTrayHostStatus : public TrayHostStatus {
public:
    bool announcesChanges() override { return announces; }

    // Unset, callers look for the tray themselves from time to time, as off X.
    bool announces = false;
};
