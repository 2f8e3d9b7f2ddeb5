#pragma once

// Whether the desktop shows one display's picture on another (system mirroring, as opposed to the
// application's own live mirror). Offered by the package; the application does not use it.
class DisplayMirroringStatus {
public:
    DisplayMirroringStatus() = delete;

    // True when at least two displays are online and one of them repeats another.
    static bool isActive();
    // The desktop offers no standard link into its display settings: logs and opens nothing.
    static void openSystemDisplaySettings();
};
