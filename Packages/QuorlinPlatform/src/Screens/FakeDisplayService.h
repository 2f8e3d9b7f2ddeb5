#pragma once

#include <QuorlinPlatform/Screens/DisplayService.h>

// Displays a test scripts. Starts with one 1920×1080 main display ("FAKE-1", a "Fake Monitor"); every change of the
// list emits displaysChanged().
class FakeDisplayService : public DisplayService {
    Q_OBJECT
public:
    FakeDisplayService();

    QList<DisplayInfo> displays() override;

    void setDisplays(const QList<DisplayInfo>& displays);
    void addDisplay(const DisplayInfo& display);
    // Removes the display with that identifier; false when there is none.
    bool removeDisplay(quint32 id);

private:
    QList<DisplayInfo> displays_;
};
