#pragma once

#include <QString>

class QFileDialog;

// A line of text in a file dialog of ours saying what it is for ("Choose where to save and the
// file format."), as a save or open panel shows its message. The dialog is switched to Qt's own
// (a desktop portal's window has no room for it); the text is also its accessible description.
namespace FileDialogMessage {

void show(QFileDialog& panel, const QString& message);
// The message shown in the dialog; empty when none.
QString shown(const QFileDialog& panel);

} // namespace FileDialogMessage
