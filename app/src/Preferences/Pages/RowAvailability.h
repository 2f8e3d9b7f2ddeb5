#pragma once

#include "Preferences/Kit/PBoundControl.h"

#include <functional>

class QGraphicsOpacityEffect;

// Enables a row (its label, hint and control) while a setting allows it, and otherwise disables it,
// drawn at a given opacity; follows the setting at every refresh. The row's own value is never
// touched. An invisible part of the row.
class RowAvailability : public PBoundControl {
    Q_OBJECT
public:
    RowAvailability(QWidget* row, std::function<bool()> enabled, qreal disabledOpacity);
    void refresh() override;

private:
    QWidget* row_;
    std::function<bool()> enabled_;
    qreal disabledOpacity_;
    QGraphicsOpacityEffect* effect_ = nullptr;
};
