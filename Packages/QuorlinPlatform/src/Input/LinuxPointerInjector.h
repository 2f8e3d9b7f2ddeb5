#pragma once

#include <QuorlinPlatform/Input/PointerInjector.h>

// XTEST on a connection of its own, opened for each call and closed after a round trip, so the
// server has taken every event before the call returns.
class LinuxPointerInjector : public PointerInjector {
public:
    bool isAvailable() override;
    void warpPointer(const QPoint& nativePosition) override;
    void scrollNotches(int notches) override;
};
