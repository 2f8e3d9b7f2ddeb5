#include "Display/CompositingStatus.h"

#include "Display/FakeCompositingStatus.h"
#include "Display/LinuxCompositingStatus.h"
#include "Platform/SharedService.h"

namespace {
using SharedCompositingStatus = SharedService<CompositingStatus, FakeCompositingStatus, LinuxCompositingStatus>;
} // namespace

CompositingStatus& CompositingStatus::shared()
{
    return SharedCompositingStatus::get();
}

void CompositingStatus::setShared(std::unique_ptr<CompositingStatus> status)
{
    SharedCompositingStatus::set(std::move(status));
}

CompositingStatusChanges& CompositingStatus::changes()
{
    static CompositingStatusChanges* changes = [] {
        auto* made = new CompositingStatusChanges();
        shared().startWatching();
        return made;
    }();
    return *changes;
}

void CompositingStatus::announceChange()
{
    emit changes().changed();
}
