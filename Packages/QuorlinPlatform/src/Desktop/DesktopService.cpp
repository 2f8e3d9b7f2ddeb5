#include "Desktop/DesktopService.h"

#include "Desktop/FakeDesktopService.h"
#include "Desktop/LinuxDesktopService.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<DesktopService, FakeDesktopService, LinuxDesktopService>;
} // namespace

DesktopService& DesktopService::shared()
{
    return Shared::get();
}

void DesktopService::setShared(std::unique_ptr<DesktopService> service)
{
    Shared::set(std::move(service));
}
