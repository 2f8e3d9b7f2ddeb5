#include "Screens/FakeDisplayService.h"

FakeDisplayService::FakeDisplayService()
{
    DisplayInfo display;
    display.id = 1;
    display.name = QStringLiteral("FAKE-1");
    display.productName = QStringLiteral("Fake Monitor");
    display.geometry = QRect(0, 0, 1920, 1080);
    display.primary = true;
    displays_ = { display };
}

QList<DisplayInfo> FakeDisplayService::displays()
{
    return displays_;
}

void FakeDisplayService::setDisplays(const QList<DisplayInfo>& displays)
{
    displays_ = displays;
    emit displaysChanged();
}

void FakeDisplayService::addDisplay(const DisplayInfo& display)
{
    displays_.append(display);
    emit displaysChanged();
}

bool FakeDisplayService::removeDisplay(quint32 id)
{
    const auto removed = displays_.removeIf([id](const DisplayInfo& display) { return display.id == id; });
    if (removed == 0)
        return false;
    emit displaysChanged();
    return true;
}
