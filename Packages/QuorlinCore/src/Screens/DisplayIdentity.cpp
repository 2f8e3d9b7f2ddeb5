#include "Screens/DisplayIdentity.h"

#include <QuorlinPlatform/Screens/DisplayService.h>

quint32 DisplayIdentity::displayID(const QScreen* screen)
{
    const auto display = DisplayService::shared().displayForScreen(screen);
    return display ? display->id : 0;
}

bool DisplayIdentity::isBuiltIn(const QScreen* screen)
{
    const auto display = DisplayService::shared().displayForScreen(screen);
    return display && display->builtIn;
}
