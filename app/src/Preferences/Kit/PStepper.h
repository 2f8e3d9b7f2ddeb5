#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

class QAbstractButton;
class QLabel;

// A small whole number: minus, the value, plus. Minus writes max(value − 1, lower), plus
// min(value + 1, upper), so a stored value outside the range comes back into it on the first
// click. The buttons keep their look at the bounds.
class PStepper : public PBoundControl {
    Q_OBJECT
public:
    PStepper(PBinding<qint64> value, qint64 lower, qint64 upper, QWidget* parent = nullptr);

    void refresh() override;
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }
    QString shownValue() const;

    static qint64 decremented(qint64 value, qint64 lower);
    static qint64 incremented(qint64 value, qint64 upper);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PBinding<qint64> value_;
    qint64 lower_;
    qint64 upper_;
    QAbstractButton* minus_;
    QAbstractButton* plus_;
    QLabel* label_;
};
