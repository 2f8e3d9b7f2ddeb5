#pragma once

#include "Preferences/TabScroll.h"

class AppSettings;

// The drawing tools' defaults ("Lesson Production" on the page): the idle tool bar, fading ink and
// its delay, shape recognition, the text tool's size and the number stamp's first number.
class DrawingTab : public TabScroll {
    Q_OBJECT
public:
    explicit DrawingTab(AppSettings* settings, QWidget* parent = nullptr);

    static constexpr double fadeMin = 1;
    static constexpr double fadeMax = 30;
    static constexpr double fontMin = 10;
    static constexpr double fontMax = 72;
    static constexpr qint64 stampMin = 0;
    static constexpr qint64 stampMax = 99;
};
