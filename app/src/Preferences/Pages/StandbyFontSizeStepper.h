#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

class QAbstractButton;
class QLabel;

// A font size in points: minus, the reading, plus, stepping by one point within a range. A button
// is disabled within 0.001 of its bound. A size outside the range is not pulled in: the button
// pointing away is disabled and the other steps toward the range. A stored size that is not a
// number reads "—" and steps from the default size.
class StandbyFontSizeStepper : public PBoundControl {
    Q_OBJECT
public:
    StandbyFontSizeStepper(
        PBinding<double> value, double lower, double upper, double defaultValue, QWidget* parent = nullptr);

    void refresh() override;
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }
    QString reading() const;

    // "36pt" for 35.5 (halves away from zero), "—" for a size that is not a number.
    static QString readingFor(double value);
    static bool canDecrease(double value, double lower);
    static bool canIncrease(double value, double upper);

private:
    double base() const;

    PBinding<double> value_;
    double lower_;
    double upper_;
    double default_;
    QAbstractButton* minus_;
    QAbstractButton* plus_;
    QLabel* reading_;
};
