#pragma once

// Which implementation the platform adapters use. Each adapter's factory asks here: the Linux
// implementation normally, the scriptable fakes when QUORLIN_PLATFORM=fake is set (tests, and
// machines without X) or when a test forced them.
namespace Platform {

bool useFakes();
// Tests: force the fakes on or off for the rest of the process, whatever the environment says.
void setUseFakes(bool fakes);

}  // namespace Platform
