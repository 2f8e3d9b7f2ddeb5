#pragma once

#include <QuorlinCore/CapturePanel/CapturePanelCardID.h>

#include <QString>

#include <functional>

// One card of the capture panel: its default place and state, its title (shown as
// L::t(titleKO, titleEN)) and whether the running edition offers it. isAvailable must be
// callable from any thread and must not call back into the registry.
struct CapturePanelCardDescriptor {
    CapturePanelCardID id = CapturePanelCardID::lecture;
    int defaultOrder = 0;  // smaller comes first
    bool defaultCollapsed = false;
    QString titleKO;
    QString titleEN;
    std::function<bool()> isAvailable;
};
