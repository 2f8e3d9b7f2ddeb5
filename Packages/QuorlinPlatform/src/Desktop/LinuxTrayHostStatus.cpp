#include "Desktop/LinuxTrayHostStatus.h"

#include "Display/X11SelectionOwnerWatch.h"

#include <QGuiApplication>

namespace {

bool applicationRunsOnX()
{
    return qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

} // namespace

LinuxTrayHostStatus::LinuxTrayHostStatus() = default;
LinuxTrayHostStatus::~LinuxTrayHostStatus() = default;

void LinuxTrayHostStatus::startWatching()
{
    if (!applicationRunsOnX() || watch_)
        return;
    watch_ = std::make_unique<X11SelectionOwnerWatch>("_NET_SYSTEM_TRAY_S", [] { TrayHostStatus::announceChange(); });
}

bool LinuxTrayHostStatus::announcesChanges()
{
    return watch_ && watch_->isWatching();
}
