#include "Desktop/DesktopService.h"

#include "Desktop/FakeDesktopService.h"
#include "Desktop/LinuxDesktopService.h"
#include "Platform/SharedService.h"

namespace {
using SharedDesktopService = SharedService<DesktopService, FakeDesktopService, LinuxDesktopService>;
} // namespace

DesktopService& DesktopService::shared()
{
    return SharedDesktopService::get();
}

void DesktopService::setShared(std::unique_ptr<DesktopService> service)
{
    SharedDesktopService::set(std::move(service));
}
