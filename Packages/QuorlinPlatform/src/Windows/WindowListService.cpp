#include "Windows/WindowListService.h"

#include "Platform/SharedService.h"
#include "Windows/FakeWindowListService.h"
#include "Windows/LinuxWindowListService.h"

namespace {
using SharedWindowListService = SharedService<WindowListService, FakeWindowListService, LinuxWindowListService>;
} // namespace

std::optional<QList<DesktopWindowInfo>> WindowListService::queryWindowsFrontToBack(QString* failure)
{
    Q_UNUSED(failure);
    return windowsFrontToBack();
}

WindowListService& WindowListService::shared()
{
    return SharedWindowListService::get();
}

void WindowListService::setShared(std::unique_ptr<WindowListService> service)
{
    SharedWindowListService::set(std::move(service));
}
