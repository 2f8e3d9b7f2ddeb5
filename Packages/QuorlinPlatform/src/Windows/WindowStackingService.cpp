#include "Windows/WindowStackingService.h"

#include "Platform/SharedService.h"
#include "Windows/FakeWindowStackingService.h"
#include "Windows/X11WindowStackingService.h"

namespace {
using Shared = SharedService<WindowStackingService, FakeWindowStackingService, X11WindowStackingService>;
} // namespace

WindowStackingService& WindowStackingService::shared()
{
    return Shared::get();
}

void WindowStackingService::setShared(std::unique_ptr<WindowStackingService> service)
{
    Shared::set(std::move(service));
}
