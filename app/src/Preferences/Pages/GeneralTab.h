#pragma once

#include "Preferences/TabScroll.h"

#include <functional>
#include <optional>

class AppSettings;

// The first page: the always-on pointer aids, what follows a screenshot and how its file is
// named, scrolling capture, the interface language and the folder of recorded lecture sessions.
// Every control writes its setting at once; there is nothing to save.
class GeneralTab : public TabScroll {
    Q_OBJECT
public:
    explicit GeneralTab(AppSettings* settings, QWidget* parent = nullptr);

    // The ranges the page offers (its sliders and steppers stay inside them).
    static constexpr double frameIntervalMin = 0.3;
    static constexpr double frameIntervalMax = 2.0;
    static constexpr double frameIntervalStep = 0.1;
    static constexpr int autoScrollStepMin = 3;
    static constexpr int autoScrollStepMax = 12;
    static constexpr int maxFramesMin = 20;
    static constexpr int maxFramesMax = 120;
    static constexpr double overlapMin = 0.1;
    static constexpr double overlapMax = 0.4;
    static constexpr double overlapStep = 0.01;

    // The text of the storage row: the stored path as it is, else the default folder's name.
    static QString sessionPathDisplay(const QString& storedPath);
    // Runs the folder picker and stores the folder chosen (nothing when cancelled).
    void pickSessionPath();
    // The folder picker: the modal router's folder panel; tests answer for the user.
    std::function<std::optional<QString>()> chooseFolder;

private:
    AppSettings* settings_;
};
