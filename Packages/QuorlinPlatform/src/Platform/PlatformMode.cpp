#include "Platform/PlatformMode.h"

#include <QString>

#include <atomic>

namespace Platform {
namespace {
// -1: follow the environment; 0: Linux; 1: fakes.
std::atomic<int> forced{-1};
}  // namespace

bool useFakes()
{
    const int value = forced.load();
    if (value >= 0)
        return value == 1;
    // Read once: the shared services ask at every use, several times a frame while a tool
    // follows the pointer, and the process's environment does not change its choice later.
    static const bool fromEnvironment = qEnvironmentVariable("QUORLIN_PLATFORM") == QLatin1String("fake");
    return fromEnvironment;
}

void setUseFakes(std::optional<bool> fakes)
{
    forced.store(fakes ? (*fakes ? 1 : 0) : -1);
}

std::optional<bool> forcedUseFakes()
{
    const int value = forced.load();
    if (value < 0)
        return std::nullopt;
    return value == 1;
}

}  // namespace Platform
