#include "Permissions/PermissionService.h"

#include "Permissions/FakePermissionService.h"
#include "Permissions/LinuxPermissionService.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<PermissionService, FakePermissionService, LinuxPermissionService>;
} // namespace

PermissionService& PermissionService::shared()
{
    return Shared::get();
}

void PermissionService::setShared(std::unique_ptr<PermissionService> service)
{
    Shared::set(std::move(service));
}
