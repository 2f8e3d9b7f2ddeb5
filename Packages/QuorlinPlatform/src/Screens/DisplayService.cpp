#include "Screens/DisplayService.h"

#include "Platform/SharedService.h"
#include "Screens/FakeDisplayService.h"
#include "Screens/LinuxDisplayService.h"

#include <QScreen>

namespace {
using SharedDisplayService = SharedService<DisplayService, FakeDisplayService, LinuxDisplayService>;
} // namespace

std::optional<DisplayInfo> DisplayService::displayForScreen(const QScreen* screen)
{
    return matchScreen(displays(), screen);
}

std::optional<DisplayInfo> DisplayService::mainDisplay()
{
    for (const DisplayInfo& display : displays()) {
        if (display.primary)
            return display;
    }
    return std::nullopt;
}

std::optional<DisplayInfo> DisplayService::matchScreen(const QList<DisplayInfo>& displays, const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    const QString name = screen->name();
    if (!name.isEmpty()) {
        for (const DisplayInfo& display : displays) {
            if (display.name == name)
                return display;
        }
    }
    const QRect geometry = screen->geometry();
    for (const DisplayInfo& display : displays) {
        if (display.geometry == geometry)
            return display;
    }
    return std::nullopt;
}

DisplayService& DisplayService::shared()
{
    return SharedDisplayService::get();
}

void DisplayService::setShared(std::unique_ptr<DisplayService> service)
{
    SharedDisplayService::set(std::move(service));
}
