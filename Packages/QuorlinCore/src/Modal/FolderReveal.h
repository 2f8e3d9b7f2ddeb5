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

// After a file was saved: the file shown in its folder, and the user told where it went, always.
// When the file manager opened, a toast names the file and its folder; when none could, one alert
// says the file was saved, names it and its folder, and says that no program opens the folder
// (never only that the folder cannot be opened). False when the folder did not open.
bool revealSaved(const QString& filePath, QWidget* parent = nullptr);
// "“lecture.mp4” was saved in the folder “/home/…/Videos”." in the interface language.
QString savedPlaceText(const QString& filePath);
// The alert of a saved file that no program could show.
QuorlinAlert savedButNotShownAlert(const QString& filePath);

} // namespace FolderReveal
