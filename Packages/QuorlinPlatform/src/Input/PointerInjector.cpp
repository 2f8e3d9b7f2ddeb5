#include "Input/PointerInjector.h"

#include "Input/LinuxPointerInjector.h"
#include "Platform/PlatformMode.h"

std::unique_ptr<PointerInjector> PointerInjector::create()
{
    if (Platform::useFakes())
        return std::make_unique<FakePointerInjector>();
    return std::make_unique<LinuxPointerInjector>();
}
