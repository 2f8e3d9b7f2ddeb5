#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

class QAbstractButton;

// A miniature screen (62 × 44) with four corner tiles; a click writes that corner. The tile of the
// bound corner is filled with the accent, the others grey.
class PCornerPicker : public PBoundControl {
    Q_OBJECT
public:
    explicit PCornerPicker(PBinding<WebcamPIPWindow::Corner> value, QWidget* parent = nullptr);

    void refresh() override;
    // The tile of a corner, placed at `offset` (right, down) from the miniature's centre.
    QAbstractButton* corner(WebcamPIPWindow::Corner corner) const;
    QList<QAbstractButton*> tiles() const { return tiles_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PBinding<WebcamPIPWindow::Corner> value_;
    QList<QAbstractButton*> tiles_;
    QList<WebcamPIPWindow::Corner> corners_;
};
