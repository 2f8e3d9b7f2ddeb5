#pragma once

#include <QFrame>
#include <QString>

class QToolButton;
class WrappedTextLabel;

// A row of the replay window under its tool bar that tells the teacher something about the loaded
// session: a symbol, a sentence that wraps, and a Close button that hides the row. What it tells
// and when it shows is its subclass's.
class ReplayNoticeRow : public QFrame {
    Q_OBJECT
public:
    WrappedTextLabel* text() const { return text_; }
    QToolButton* closeButton() const { return close_; }

protected:
    // `name` names the row and its parts for style sheets and tests ("<name>", "<name>Text",
    // "<name>Close"); `symbol` is the row's symbol. The row starts hidden.
    ReplayNoticeRow(const QString& name, const QString& symbol, QWidget* parent);

    // Shows the row with `sentence`, or hides it when there is none.
    void tell(const QString& sentence);

private:
    WrappedTextLabel* text_;
    QToolButton* close_;
};
