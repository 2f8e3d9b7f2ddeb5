#pragma once

#include <QuorlinPlatform/Screens/DisplayInfo.h>

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// A connection of one's own to an X display and what its RandR offers. The opener owns the
// connection (xcb_disconnect).
struct RandrConnection {
    // Nothing when the display could not be opened.
    xcb_connection_t* connection = nullptr;
    std::uint32_t root = 0;
    // RandR 1.2 (outputs and CRTCs) and 1.5 (monitors).
    bool hasRandr = false;
    bool hasMonitors = false;
    std::uint8_t firstEvent = 0;

    // Connects to the named X display, or to $DISPLAY when the name is empty.
    static RandrConnection open(const QByteArray& displayName);
};

// Reads the displays of one X screen through RandR: its monitors (RandR 1.5; what Qt turns into
// QScreens, including monitors set up with `xrandr --setmonitor`) or, on older servers, its
// active outputs. Geometry is in X (native) pixels. Blocks for a few round trips.
class RandrDisplayReader {
public:
    RandrDisplayReader(xcb_connection_t* connection, std::uint32_t root, bool hasMonitors);

    // Nothing when the server does not answer the RandR requests.
    std::optional<QList<DisplayInfo>> read() const;

private:
    struct Output;
    std::optional<QList<Output>> readOutputs(std::uint32_t& primaryOutput) const;
    std::optional<QList<DisplayInfo>> readMonitors(const QList<Output>& outputs) const;
    QList<DisplayInfo> displaysFromOutputs(const QList<Output>& outputs, std::uint32_t primaryOutput) const;

    xcb_connection_t* connection_;
    std::uint32_t root_;
    bool hasMonitors_;
};
