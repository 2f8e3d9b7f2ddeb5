#pragma once

#include <QtGlobal>

class QScreen;

// Which display a screen is: the stable identifier that keys every per-display window and
// setting, and whether it is the machine's built-in panel.
class DisplayIdentity {
public:
    DisplayIdentity() = delete;

    // The screen's display identifier; 0 (which names no display) for a null or unknown screen.
    static quint32 displayID(const QScreen* screen);
    // True for a panel built into the machine; false for external and unknown screens.
    static bool isBuiltIn(const QScreen* screen);
};
