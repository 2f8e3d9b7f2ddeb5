#include "Input/GlobalInputMonitor.h"

#include "Input/FakeGlobalInputMonitor.h"
#include "Input/LinuxGlobalInputMonitor.h"
#include "Platform/PlatformMode.h"

std::unique_ptr<GlobalInputMonitor> GlobalInputMonitor::create()
{
    qRegisterMetaType<GlobalKeyEvent>();
    qRegisterMetaType<GlobalKeyGrab>();
    if (Platform::useFakes())
        return std::make_unique<FakeGlobalInputMonitor>();
    return std::make_unique<LinuxGlobalInputMonitor>();
}
