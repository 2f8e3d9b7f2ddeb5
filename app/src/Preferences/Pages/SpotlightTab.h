#pragma once

#include "Preferences/TabScroll.h"

class AppSettings;

// The spotlight's look: the radius of the clear circle and how dark the rest becomes, under a
// live preview. The page does not turn the spotlight on; its hint names the shortcut that does.
class SpotlightTab : public TabScroll {
    Q_OBJECT
public:
    explicit SpotlightTab(AppSettings* settings, QWidget* parent = nullptr);

    static constexpr double radiusMin = 50;
    static constexpr double radiusMax = 400;
    static constexpr double dimMin = 0;
    static constexpr double dimMax = 0.9;

    static QString radiusText(double radius);
    static QString dimText(double opacity);
    // "Toggle quickly with Ctrl+Shift+S."
    static QString dimHint();
};
