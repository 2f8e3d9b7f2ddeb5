#pragma once

#include <QWidget>

class QLabel;

// One setting inside a card: its name and explanation on the left (at least 160 wide), its
// control on the right (at least 10 away), a dashed rule below unless it is the card's last row.
class PRow : public QWidget {
    Q_OBJECT
public:
    PRow(const QString& label, const QString& hint, bool isLast, QWidget* trailing, QWidget* parent = nullptr);

    QLabel* labelWidget() const { return label_; }
    QLabel* hintWidget() const { return hint_; }
    QWidget* trailing() const { return trailing_; }
    bool isLast() const { return isLast_; }

private:
    QLabel* label_;
    QLabel* hint_ = nullptr;
    QWidget* trailing_;
    bool isLast_;
};
