#pragma once

#include <QString>

#include <memory>

class QFile;

// Reading files that the application did not make (captures and downloads in the user's folders,
// covers, decks, books, bundles, settings): only a regular file is opened, and never in a way that
// can wait. A FIFO, socket, device or folder under a file's name is refused before any open; the
// open itself does not block (a FIFO put in its place meanwhile is refused as well), and what was
// opened is checked once more. Any thread.
namespace RegularFile {

// Whether `path` names a regular file (links followed). Opens nothing.
bool exists(const QString& path);

// `path` opened for reading, or nothing with the reason in `error`, in plain words of the
// interface language (PlainReasons). The QFile has no file name
// (it was opened from a descriptor): callers name the path themselves in messages.
std::unique_ptr<QFile> openForReading(const QString& path, QString* error = nullptr);

// The reason given for a path that names something other than a regular file, in the interface
// language.
QString notRegularReason();

} // namespace RegularFile
