#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>

#include <QString>

class QWidget;

// Showing a file in its folder, or a folder, in the desktop's file manager: when no program on the
// machine opens it, an alert says so, naming the folder, in the interface language. GUI thread.
namespace FolderReveal {

// The file's folder with the file picked out (or the folder opened when the file manager cannot
// pick). False when nothing opened it; the user was told.
bool reveal(const QString& filePath, QWidget* parent = nullptr);
// The folder itself.
bool openFolder(const QString& folder, QWidget* parent = nullptr);

// The alert for a folder no program opened.
QuorlinAlert noProgramAlert(const QString& folder);

} // namespace FolderReveal
