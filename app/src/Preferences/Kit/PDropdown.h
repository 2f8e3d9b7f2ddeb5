#pragma once

#include "Preferences/Kit/PBoundControl.h"
#include "Preferences/Kit/POptionList.h"

#include <QPointer>

class QAbstractButton;
class QFrame;

// One of several options in a list that opens below the control: the closed control shows the
// title of the option the setting equals (an empty title when none does) and a chevron; the list
// (a popup, rows at least 180 wide) marks that option with a check. A click on a row writes its
// value and closes the list; a click outside closes it without writing. Space or Return opens
// it; in the list the arrows move and Return or Space chooses.
class PDropdown : public PBoundControl {
    Q_OBJECT
public:
    explicit PDropdown(POptionList options, QWidget* parent = nullptr);
    ~PDropdown() override;

    void refresh() override;
    QString currentLabel() const;
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The open list's rows (empty while closed), and the one that carries the check (-1 for none).
    QList<QAbstractButton*> rows() const;
    int checkedRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openList();
    void choose(int index);

    POptionList options_;
    QPointer<QFrame> list_;
    QList<QAbstractButton*> rows_;
};
