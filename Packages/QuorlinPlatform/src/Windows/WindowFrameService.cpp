#include "Windows/WindowFrameService.h"

#include "Platform/PlatformMode.h"
#include "Windows/FakeWindowFrameService.h"
#include "Windows/X11WindowFrameService.h"

#include <QMutex>

namespace {
QMutex sharedMutex;
std::unique_ptr<WindowFrameService>& sharedInstance()
{
    static std::unique_ptr<WindowFrameService> instance;
    return instance;
}
}  // namespace

WindowFrameService& WindowFrameService::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakeWindowFrameService>();
        else
            instance = std::make_unique<X11WindowFrameService>();
    }
    return *instance;
}

void WindowFrameService::setShared(std::unique_ptr<WindowFrameService> service)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(service);
}
