#include "Windows/WindowFrameService.h"

#include "Platform/SharedService.h"
#include "Windows/FakeWindowFrameService.h"
#include "Windows/X11WindowFrameService.h"

namespace {
using Shared = SharedService<WindowFrameService, FakeWindowFrameService, X11WindowFrameService>;
} // namespace

WindowFrameService& WindowFrameService::shared()
{
    return Shared::get();
}

void WindowFrameService::setShared(std::unique_ptr<WindowFrameService> service)
{
    Shared::set(std::move(service));
}
