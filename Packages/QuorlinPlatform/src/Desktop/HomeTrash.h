#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The desktop's trash in the user's data folder ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash), as the file managers keep it: the file goes into files/ and a note of
// where it came from and when into info/<name>.trashinfo. The folders are made (private to the
// user) when they are missing. A name already in the trash gets " 2", " 3", … before its
// extension; a file on another file system is copied in and then removed. Never replaces a file.
class HomeTrash {
public:
    // The trash folder for the given data folder (empty: the environment's).
    explicit HomeTrash(const QString& dataHome = QString());

    QString folder() const { return folder_; }
    // Moves the file (not a folder) to the trash; the name it has there, or none (nothing moved).
    std::optional<QString> moveToTrash(const QString& filePath, const QDateTime& when = QDateTime::currentDateTime());

private:
    QString folder_;
};
