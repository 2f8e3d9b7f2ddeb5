#include "Windows/WindowStackingService.h"

#include "Platform/PlatformMode.h"
#include "Windows/FakeWindowStackingService.h"
#include "Windows/X11WindowStackingService.h"

#include <QMutex>

namespace {
QMutex sharedMutex;
std::unique_ptr<WindowStackingService>& sharedInstance()
{
    static std::unique_ptr<WindowStackingService> instance;
    return instance;
}
}  // namespace

WindowStackingService& WindowStackingService::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakeWindowStackingService>();
        else
            instance = std::make_unique<X11WindowStackingService>();
    }
    return *instance;
}

void WindowStackingService::setShared(std::unique_ptr<WindowStackingService> service)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(service);
}
