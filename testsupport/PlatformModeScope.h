#pragma once

#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <optional>

namespace QuorlinTest {

// Forces the platform layer's fakes on or off for as long as it lives, then puts back what was
// there before. A case that forces the choice uses this (as a local or a fixture member), so that
// the cases after it in the same process meet the platform as they would alone; the shared test
// main fails a case that leaves the choice changed.
class PlatformModeScope {
public:
    explicit PlatformModeScope(bool fakes)
        : previous_(Platform::forcedUseFakes())
    {
        Platform::setUseFakes(fakes);
    }
    ~PlatformModeScope() { Platform::setUseFakes(previous_); }
    PlatformModeScope(const PlatformModeScope&) = delete;
    PlatformModeScope& operator=(const PlatformModeScope&) = delete;

private:
    std::optional<bool> previous_;
};

} // namespace QuorlinTest
