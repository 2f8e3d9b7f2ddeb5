#include "Permissions/PermissionService.h"

#include "Permissions/FakePermissionService.h"
#include "Permissions/LinuxPermissionService.h"
#include "Platform/SharedService.h"

namespace {
using SharedPermissionService = SharedService<PermissionService, FakePermissionService, LinuxPermissionService>;
} // namespace

PermissionService& PermissionService::shared()
{
    return SharedPermissionService::get();
}

void PermissionService::setShared(std::unique_ptr<PermissionService> service)
{
    SharedPermissionService::set(std::move(service));
}
