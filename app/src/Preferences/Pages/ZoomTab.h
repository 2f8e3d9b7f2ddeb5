#pragma once

#include "Preferences/TabScroll.h"

class AppSettings;

// The magnifier's factor and lens radius. While the screen cannot be read a notice sits above
// them (on an X11 desktop it always can, so the notice shows only where capture is refused).
class ZoomTab : public TabScroll {
    Q_OBJECT
public:
    explicit ZoomTab(AppSettings* settings, QWidget* parent = nullptr);

    static constexpr double factorMin = 1.5;
    static constexpr double factorMax = 6.0;
    static constexpr double radiusMin = 80;
    static constexpr double radiusMax = 300;
};
