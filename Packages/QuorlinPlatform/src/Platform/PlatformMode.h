#pragma once

#include <optional>

// Which implementation the platform adapters use. Each adapter's factory asks here: the Linux
// implementation normally, the scriptable fakes when QUORLIN_PLATFORM=fake is set (tests, and
// machines without X; read once, at the first question) or when a test forced them.
namespace Platform {

bool useFakes();
// Tests: force the fakes on (true) or off (false) whatever the environment says, or let the
// environment decide again (nullopt). A process-wide instance that a factory made under the other
// choice is made anew at its next use.
void setUseFakes(std::optional<bool> fakes);
// What a test forced, or nothing when the environment decides.
std::optional<bool> forcedUseFakes();

}  // namespace Platform
