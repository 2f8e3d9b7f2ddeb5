#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

#include <functional>

class QLabel;
class QSlider;

// A continuous setting: the platform slider (tinted with the accent, arrows, Page Up/Down, Home
// and End move it) over a closed range in fixed steps, and a chip with the reading the caller
// formats from the same value. Dragging writes the value continuously.
class PSlider : public PBoundControl {
    Q_OBJECT
public:
    // `displayValue` forms the reading from the current value (see PreferenceValueText).
    PSlider(PBinding<double> value, double lower, double upper, double step,
        std::function<QString(double)> displayValue, int width, QWidget* parent = nullptr);

    void refresh() override;
    QSlider* slider() const { return slider_; }
    QString reading() const;

private:
    int positionFor(double value) const;
    double valueAt(int position) const;

    PBinding<double> value_;
    double lower_;
    double upper_;
    double step_;
    std::function<QString(double)> displayValue_;
    QSlider* slider_;
    QLabel* chip_;
};

// The same control over a setting kept as a CGFloat-like value (stored as a double here too; the
// name keeps the pages' calls alike).
class PSliderCG : public PSlider {
    Q_OBJECT
public:
    using PSlider::PSlider;
};
