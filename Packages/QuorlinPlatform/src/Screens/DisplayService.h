#pragma once

#include <QuorlinPlatform/Screens/DisplayInfo.h>

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QScreen;

// The displays of the desktop with their stable identifiers, and which display a QScreen shows.
// Lives on the GUI thread; displaysChanged() is emitted there when displays are added, removed,
// moved or resized.
class DisplayService : public QObject {
    Q_OBJECT
public:
    ~DisplayService() override = default;

    // Every active display, in the order the system lists them.
    virtual QList<DisplayInfo> displays() = 0;

    // The display a screen shows: matched by name (Qt names its screens after the RandR monitor),
    // else by geometry. Nothing for a null or unknown screen.
    virtual std::optional<DisplayInfo> displayForScreen(const QScreen* screen);
    // The main display (exactly one of displays() is primary when there is any display).
    std::optional<DisplayInfo> mainDisplay();

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    // Created on first use; call it first on the GUI thread.
    static DisplayService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<DisplayService> service);

signals:
    void displaysChanged();

protected:
    static std::optional<DisplayInfo> matchScreen(const QList<DisplayInfo>& displays, const QScreen* screen);
};
