#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

class QAbstractButton;

// An on/off setting: a switch without a title. A click, Space or Return flips it and writes it.
class PToggle : public PBoundControl {
    Q_OBJECT
public:
    explicit PToggle(PBinding<bool> value, QWidget* parent = nullptr);

    void refresh() override;
    bool isOn() const;
    QAbstractButton* button() const { return switch_; }

private:
    PBinding<bool> value_;
    QAbstractButton* switch_;
};
