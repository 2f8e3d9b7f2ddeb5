#pragma once

#include <QList>

class QFileDialog;

// Our file dialogs are Qt's own dialog (its window can be stacked with ours), sized for the texts
// they list in the interface language: each column of the detail list as wide as its heading and
// the texts it shows at the dialog's font (a size in bytes, a kind, a date, all translated, run
// longer in Korean than the English samples Qt sizes them by), and the dialog wide enough for the
// sidebar and every column, within the screen. Done as the dialog shows, each time it shows.
namespace FileDialogSizing {

// Switches the dialog to Qt's own and sizes it whenever it shows. Calling it again does nothing
// more.
void prepare(QFileDialog& panel);

// The width each column of the detail list (name, size, type, date modified) needs at the list's
// font in the current language; empty when the dialog has no detail list.
QList<int> neededColumnWidths(const QFileDialog& panel);

} // namespace FileDialogSizing
