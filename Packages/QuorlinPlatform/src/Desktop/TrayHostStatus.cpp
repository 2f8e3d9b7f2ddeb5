#include "Desktop/TrayHostStatus.h"

#include "Desktop/FakeTrayHostStatus.h"
#include "Desktop/LinuxTrayHostStatus.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<TrayHostStatus, FakeTrayHostStatus, LinuxTrayHostStatus>;
} // namespace

TrayHostStatus& TrayHostStatus::shared()
{
    return Shared::get();
}

void TrayHostStatus::setShared(std::unique_ptr<TrayHostStatus> status)
{
    Shared::set(std::move(status));
}

TrayHostChanges& TrayHostStatus::changes()
{
    static TrayHostChanges* changes = [] {
        auto* made = new TrayHostChanges();
        shared().startWatching();
        return made;
    }();
    return *changes;
}

void TrayHostStatus::announceChange()
{
    emit changes().changed();
}
