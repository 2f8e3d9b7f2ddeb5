#pragma once

#include <memory>

// Whether a compositing manager runs on the display, so that translucent windows blend with what
// is below them. Without one, a translucent window shows black where it should be clear.
class CompositingStatus {
public:
    virtual ~CompositingStatus() = default;

    // Asked afresh on every call (a compositing manager may start or stop at any time).
    virtual bool isCompositingManagerRunning() = 0;

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static CompositingStatus& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<CompositingStatus> status);
};
