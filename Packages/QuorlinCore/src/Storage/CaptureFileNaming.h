#pragma once

#include <QString>

#include <optional>

class QFile;

// Free names for new files in the capture folder: the name as it is when it is free, else
// "Name (2).ext", "Name (3).ext" and so on. A name is claimed by creating the file exclusively
// (it cannot exist before, not even as a link), so two writers never share one and no file of the
// user's is ever replaced. Screenshots, screen recordings, memos and snapshots name their files
// here.
class CaptureFileNaming {
public:
    CaptureFileNaming() = delete;

    // How many numbered names are tried before giving up.
    static constexpr int maximumAttempts = 1000;

    // The n-th name tried for a file name: the name itself for 1, else " (n)" before the suffix.
    static QString numberedName(const QString& fileName, int n);
    // A plain name that stays inside the folder it is joined to.
    static bool isPlainName(const QString& fileName);

    // Claims the first free name for `fileName` (a plain name) inside `folder`: `file` is left open
    // for writing on the new, empty file. Its path, or nothing with the reason in `error` (the
    // system's words, for the log) and, when the system refused the file (a read-only or full
    // disk, a missing folder), its error number in `systemError` (0 otherwise).
    static std::optional<QString> createNewFile(const QString& folder, const QString& fileName, QFile& file,
        QString* error = nullptr, int* systemError = nullptr);
    // The same, closing the empty file again (for a writer that opens the path itself).
    static std::optional<QString> claimNewFile(
        const QString& folder, const QString& fileName, QString* error = nullptr, int* systemError = nullptr);
};
