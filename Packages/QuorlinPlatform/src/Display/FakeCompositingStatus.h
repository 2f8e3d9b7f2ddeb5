#pragma once

#include <QuorlinPlatform/Display/CompositingStatus.h>

// Answers what the test set.
class FakeCompositingStatus : public CompositingStatus {
public:
    bool isCompositingManagerRunning() override { return compositing; }

    bool compositing = true;
};
