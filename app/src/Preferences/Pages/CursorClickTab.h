#pragma once

#include "Preferences/TabScroll.h"

class AppSettings;

// The look of the cursor halo and the click effects, under a live preview of both. The switches
// that turn them on are on the General page.
class CursorClickTab : public TabScroll {
    Q_OBJECT
public:
    explicit CursorClickTab(AppSettings* settings, QWidget* parent = nullptr);

    static constexpr double haloRadiusMin = 10;
    static constexpr double haloRadiusMax = 50;
    static constexpr double haloOpacityMin = 0.1;
    static constexpr double haloOpacityMax = 1.0;
    static constexpr double durationMin = 0.3;
    static constexpr double durationMax = 2.0;
};
