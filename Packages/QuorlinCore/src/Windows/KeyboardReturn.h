#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Gives the keyboard back to the window of ours that opened a dialog (an editor, the stage, a
// canvas) as the dialog goes away, when the dialog had it then. It is handed over before the
// dialog leaves the screen: once a focused window is gone the window manager picks another for
// the keyboard by itself, and it never picks a window it does not manage (the stage, a canvas), so
// a program hidden behind them would get it. A window that grabs the keyboard over every display
// (the area selector) gives it back whatever Qt thought of the focus meanwhile: while it was up
// nothing else could take the keyboard. The object is a child of the dialog and goes with it.
//
//     KeyboardReturn::follow(dialog, opener);   // before the dialog shows
class KeyboardReturn : public QObject {
    Q_OBJECT
public:
    enum class When {
        // The dialog had the keyboard as it went.
        hadKeyboard,
        // Always: the window held the keyboard by a grab while it was up.
        always,
    };

    // Follows the dialog until it is destroyed; a dialog followed already gets the new opener.
    // Nothing happens for a missing dialog or opener, or when they are the same window.
    static void follow(QWidget* dialog, QWidget* opener, When when = When::hadKeyboard);
    // The opener the dialog hands the keyboard back to; none when it is not followed.
    static QWidget* openerOf(const QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardReturn(QWidget* dialog, QWidget* opener, When when);
    void watchNativeWindow();
    void dialogLeaving();

    QWidget* dialog_;
    QPointer<QWidget> opener_;
    When when_;
    QPointer<QWindow> watched_;
};
