#include "Windows/WindowListService.h"

#include "Platform/PlatformMode.h"
#include "Windows/FakeWindowListService.h"
#include "Windows/LinuxWindowListService.h"

#include <QMutex>

namespace {
QMutex sharedMutex;
std::unique_ptr<WindowListService>& sharedInstance()
{
    static std::unique_ptr<WindowListService> instance;
    return instance;
}
} // namespace

WindowListService& WindowListService::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakeWindowListService>();
        else
            instance = std::make_unique<LinuxWindowListService>();
    }
    return *instance;
}

void WindowListService::setShared(std::unique_ptr<WindowListService> service)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(service);
}
