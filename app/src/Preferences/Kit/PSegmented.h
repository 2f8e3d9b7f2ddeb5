#pragma once

#include "Preferences/Kit/PBoundControl.h"
#include "Preferences/Kit/POptionList.h"

class QAbstractButton;

// One of a few options, all visible side by side; the segment whose value equals the setting is
// highlighted (none when no value matches), and a click writes its value.
class PSegmented : public PBoundControl {
    Q_OBJECT
public:
    explicit PSegmented(POptionList options, QWidget* parent = nullptr);

    void refresh() override;
    // The highlighted segment, or -1.
    int selectedIndex() const { return selected_; }
    QAbstractButton* segment(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    POptionList options_;
    QList<QAbstractButton*> segments_;
    int selected_ = -1;
};
