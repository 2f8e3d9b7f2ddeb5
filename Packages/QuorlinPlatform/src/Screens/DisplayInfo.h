#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// One display as the desktop shows it: a RandR monitor (usually exactly one output).
struct DisplayInfo {
    // Stable, non-zero identifier: the key of every per-display window and setting.
    quint32 id = 0;
    // The monitor's name, which is the output (connector) name for an ordinary display
    // ("eDP-1", "HDMI-1"); Qt names its QScreen the same way.
    QString name;
    // Position and size in Qt's global (device-independent) pixels.
    QRect geometry;
    // The main display: the RandR primary, or the first active display when none is primary.
    bool primary = false;
    // A panel built into the machine (eDP, LVDS or DSI connector).
    bool builtIn = false;
    // The monitor's own product name from its EDID ("DELL U2720Q"); empty when it names none (a
    // virtual display, a monitor made of several outputs).
    QString productName;
    // Physical size in millimetres, when the display reports one.
    std::optional<QSize> physicalSizeMillimeters;

    bool operator==(const DisplayInfo&) const = default;
};
