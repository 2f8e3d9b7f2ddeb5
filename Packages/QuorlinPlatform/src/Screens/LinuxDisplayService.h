#pragma once

#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QByteArray>
#include <QMutex>
#include <QTimer>

#include <optional>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

// Displays of the X server through RandR, on a connection of its own (so it works whatever Qt
// platform plugin runs). The list is cached and read again after RandR reports a change; changes
// reported by RandR or by Qt's screen list reach displaysChanged() once per event-loop turn.
class LinuxDisplayService : public DisplayService {
    Q_OBJECT
public:
    // Connects to the named X display, or to $DISPLAY when the name is empty.
    explicit LinuxDisplayService(const QByteArray& displayName = {});
    ~LinuxDisplayService() override;

    // False when the X display could not be opened; then there are no displays.
    bool isConnected() const;

    QList<DisplayInfo> displays() override;
    std::optional<DisplayInfo> displayForScreen(const QScreen* screen) override;

private:
    QList<DisplayInfo> cachedDisplays(bool refresh);
    void readEvents();
    void forgetDisplays();
    // Empties matched_; with mutex_ held.
    void forgetMatches();
    void scheduleChange();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    bool hasRandr_ = false;
    bool hasMonitors_ = false;
    bool lost_ = false;
    std::uint8_t randrFirstEvent_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer changeTimer_;

    QMutex mutex_;
    std::optional<QList<DisplayInfo>> cache_;
    // Screens matched against cache_ (emptied with it), with the name and place Qt gave them then.
    struct Matched {
        const QScreen* screen = nullptr;
        QString name;
        QRect geometry;
        DisplayInfo display;
    };
    std::vector<Matched> matched_;
    // Counts the times matched_ was emptied.
    quint64 matchedGeneration_ = 0;
};
