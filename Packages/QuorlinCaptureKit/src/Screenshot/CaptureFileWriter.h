#pragma once

#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>

#include <QByteArray>
#include <QString>

#include <optional>

// Writes a new capture file into a folder without ever replacing a file: the name is taken as it
// is when it is free, else "Name (2).png", "Name (3).png" and so on. The bytes are written to a
// hidden temporary file in the folder and synced, then renamed into the free name with a rename
// that refuses to replace anything, so a name only ever holds a complete capture and two writers
// never share one.
class CaptureFileWriter {
public:
    CaptureFileWriter() = delete;

    // How many numbered names are tried before giving up (the capture folder's naming rule).
    static constexpr int maximumAttempts = CaptureFileNaming::maximumAttempts;

    // Writes the bytes to a new file named after `fileName` (a plain name, no folder part) inside
    // `folder`. Returns the file's path, or nothing with the system's reason in `error` ("No space
    // left on device"); a file that could not be written completely is removed again.
    static std::optional<QString> writeNewFile(
        const QString& folder, const QString& fileName, const QByteArray& data, QString* error = nullptr);
    // The same, with the reason of a failure in `failure` (its system text is what `error` gets).
    static std::optional<QString> writeNewFile(
        const QString& folder, const QString& fileName, const QByteArray& data, CaptureFileFailure& failure);

    // The n-th name tried for a file name: the name itself for 1, else " (n)" before the suffix.
    static QString numberedName(const QString& fileName, int n);
};
