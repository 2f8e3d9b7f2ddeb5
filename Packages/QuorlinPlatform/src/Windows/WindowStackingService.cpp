#include "Windows/WindowStackingService.h"

#include "Platform/SharedService.h"
#include "Windows/FakeWindowStackingService.h"
#include "Windows/X11WindowStackingService.h"

namespace {
using SharedWindowStackingService = SharedService<WindowStackingService, FakeWindowStackingService, X11WindowStackingService>;
} // namespace

WindowStackingService& WindowStackingService::shared()
{
    return SharedWindowStackingService::get();
}

void WindowStackingService::setShared(std::unique_ptr<WindowStackingService> service)
{
    SharedWindowStackingService::set(std::move(service));
}
