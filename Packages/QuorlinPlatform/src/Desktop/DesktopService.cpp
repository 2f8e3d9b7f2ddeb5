#include "Desktop/DesktopService.h"

#include "Desktop/FakeDesktopService.h"
#include "Desktop/LinuxDesktopService.h"
#include "Platform/PlatformMode.h"

#include <QMutex>

namespace {
QMutex sharedMutex;
std::unique_ptr<DesktopService>& sharedInstance()
{
    static std::unique_ptr<DesktopService> instance;
    return instance;
}
}  // namespace

DesktopService& DesktopService::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakeDesktopService>();
        else
            instance = std::make_unique<LinuxDesktopService>();
    }
    return *instance;
}

void DesktopService::setShared(std::unique_ptr<DesktopService> service)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(service);
}
