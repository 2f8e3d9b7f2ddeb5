#pragma once

#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The last step of every still capture, whatever its kind (area, display, window, scrolling): the
// picture's PNG is written as a new file into the capture folder, and a picture whose file cannot
// be written (a full disk, a read-only or missing folder) is not lost: it goes to the clipboard,
// and the reason comes back for the interface to tell (CaptureFileFailure::message()).
class CaptureSaving {
public:
    CaptureSaving() = delete;

    struct Result {
        // The file written.
        std::optional<QString> path;
        // Why there is none.
        std::optional<CaptureFileFailure> failure;
    };

    // Which pictures go to the clipboard: every one (a screenshot), or only one whose file failed.
    enum class Clipboard { always, whenUnsaved };

    // Any thread. Writes `png` under a free name based on `fileName` inside `folder`; a failure is
    // logged as `logLine` followed by the system's words.
    static Result write(const QString& folder, const QString& fileName, const QByteArray& png, const QString& logLine);
    // GUI thread. Puts the picture on the clipboard as `clipboard` says for this result.
    static void deliver(const QImage& picture, const Result& result, Clipboard clipboard);
};
