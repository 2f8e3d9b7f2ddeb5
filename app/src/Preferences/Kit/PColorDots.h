#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

#include <QColor>
#include <QList>

class QAbstractButton;

// A row of colour dots; a click writes that dot's colour. A dot shows the selection ring when the
// bound colour lies within an sRGB distance (|Δr| + |Δg| + |Δb|) below 0.03 of it, alpha ignored,
// so several close dots may show it and a colour matching none shows no ring.
class PColorDots : public PBoundControl {
    Q_OBJECT
public:
    PColorDots(PBinding<QColor> value, QList<QColor> colors, QWidget* parent = nullptr);

    void refresh() override;
    static bool isSelected(const QColor& candidate, const QColor& bound);
    QList<QAbstractButton*> dots() const { return dots_; }

private:
    PBinding<QColor> value_;
    QList<QColor> colors_;
    QList<QAbstractButton*> dots_;
};
