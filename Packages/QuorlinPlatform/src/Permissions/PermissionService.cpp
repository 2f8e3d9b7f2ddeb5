#include "Permissions/PermissionService.h"

#include "Permissions/FakePermissionService.h"
#include "Permissions/LinuxPermissionService.h"
#include "Platform/PlatformMode.h"

#include <QMutex>

namespace {
QMutex sharedMutex;
std::unique_ptr<PermissionService>& sharedInstance()
{
    static std::unique_ptr<PermissionService> instance;
    return instance;
}
} // namespace

PermissionService& PermissionService::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakePermissionService>();
        else
            instance = std::make_unique<LinuxPermissionService>();
    }
    return *instance;
}

void PermissionService::setShared(std::unique_ptr<PermissionService> service)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(service);
}
