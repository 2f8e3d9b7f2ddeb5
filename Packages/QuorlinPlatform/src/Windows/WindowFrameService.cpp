#include "Windows/WindowFrameService.h"

#include "Platform/SharedService.h"
#include "Windows/FakeWindowFrameService.h"
#include "Windows/X11WindowFrameService.h"

namespace {
using SharedWindowFrameService = SharedService<WindowFrameService, FakeWindowFrameService, X11WindowFrameService>;
} // namespace

WindowFrameService& WindowFrameService::shared()
{
    return SharedWindowFrameService::get();
}

void WindowFrameService::setShared(std::unique_ptr<WindowFrameService> service)
{
    SharedWindowFrameService::set(std::move(service));
}
