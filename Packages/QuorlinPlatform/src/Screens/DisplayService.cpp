#include "Screens/DisplayService.h"

#include "Platform/PlatformMode.h"
#include "Screens/FakeDisplayService.h"
#include "Screens/LinuxDisplayService.h"

#include <QMutex>
#include <QScreen>

namespace {
QMutex sharedMutex;
std::unique_ptr<DisplayService>& sharedInstance()
{
    static std::unique_ptr<DisplayService> instance;
    return instance;
}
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
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakeDisplayService>();
        else
            instance = std::make_unique<LinuxDisplayService>();
    }
    return *instance;
}

void DisplayService::setShared(std::unique_ptr<DisplayService> service)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(service);
}
