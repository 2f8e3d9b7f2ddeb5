#include "Displays/DisplayMirroringStatus.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Display/DisplayConfigurator.h>

#include <algorithm>

bool DisplayMirroringStatus::isActive()
{
    const QList<OnlineDisplay> displays = DisplayConfigurator::shared().onlineDisplays();
    if (displays.size() < 2)
        return false;
    return std::any_of(displays.begin(), displays.end(), [](const OnlineDisplay& d) { return d.mirrorOf != 0; });
}

void DisplayMirroringStatus::openSystemDisplaySettings()
{
    quorlinLog(QStringLiteral("[DisplayArrangement] openSystemDisplaySettings: no display settings link on this "
                              "desktop - nothing opened"));
}
