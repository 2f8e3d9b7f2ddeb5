#include "Windows/WindowListService.h"

#include "Platform/SharedService.h"
#include "Windows/FakeWindowListService.h"
#include "Windows/LinuxWindowListService.h"

namespace {
using Shared = SharedService<WindowListService, FakeWindowListService, LinuxWindowListService>;
} // namespace

std::optional<QList<DesktopWindowInfo>> WindowListService::queryWindowsFrontToBack(QString* failure)
{
    Q_UNUSED(failure);
    return windowsFrontToBack();
}

WindowListService& WindowListService::shared()
{
    return Shared::get();
}

void WindowListService::setShared(std::unique_ptr<WindowListService> service)
{
    Shared::set(std::move(service));
}
