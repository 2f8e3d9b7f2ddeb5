#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/PreferencesServices.h"
#include "Preferences/TabScroll.h"

#include <optional>

class AppSettings;

// Lecture mode ("Lesson Production"): which display presents and which holds the tools, the
// backdrop, the tool bar's place, letterboxing, automatic session recording, the audience standby
// screen's texts and sizes, the tools' start positions and the shortcuts that enter the mode.
// Values refresh in place: typing in a standby text keeps its focus and caret.
class LectureTab : public TabScroll {
    Q_OBJECT
public:
    LectureTab(AppSettings* settings, const PreferencesServices& services, QWidget* parent = nullptr);

    // The "Slide Deck" row's hint: the supported kinds, and "<name> · <pages>p" below while a deck
    // with pages is loaded ("-" for a deck without a name).
    static QString slideDeckHintText(const LectureDeckStatus& deck);

    // One labelled standby input; a font-size stepper in its header only with a size binding.
    QWidget* standbyField(const QString& label, PBinding<QString> text,
        std::optional<PBinding<double>> fontSize = std::nullopt, double lower = 0, double upper = 0,
        double defaultSize = 0);
    QWidget* standbyEditor(const QString& label, PBinding<QString> text,
        std::optional<PBinding<double>> fontSize = std::nullopt, double lower = 0, double upper = 0,
        double defaultSize = 0);

private:
    QWidget* standbyInput(int kind, const QString& label, PBinding<QString> text,
        std::optional<PBinding<double>> fontSize, double lower, double upper, double defaultSize);

    AppSettings* settings_;
};
