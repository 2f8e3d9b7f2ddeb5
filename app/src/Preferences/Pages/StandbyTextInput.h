#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

class QLineEdit;
class QPlainTextEdit;

// One standby text: a single-line field (32 high) or a multi-line editor (74 high) in a rounded
// frame, written to its setting as it is typed. A refresh shows a text changed elsewhere (a
// template, a reset) in place: the widget, its focus and its caret stay while the user types.
// The text is plain text.
class StandbyTextInput : public PBoundControl {
    Q_OBJECT
public:
    enum class Kind { field, editor };
    StandbyTextInput(Kind kind, PBinding<QString> value, QWidget* parent = nullptr);

    void refresh() override;
    QLineEdit* field() const { return field_; }
    QPlainTextEdit* editor() const { return editor_; }
    QWidget* input() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PBinding<QString> value_;
    QLineEdit* field_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    bool writing_ = false;
};
