#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Reads the text in a captured image (Korean and English) and puts text on the clipboard. Used by
// the text-recognition capture post-action and by the pinned image window.
class OCRService {
public:
    OCRService() = delete;

    using Completion = std::function<void(std::optional<QString>)>;

    // Reads the text in the image file at the URL. Returns at once; the completion is called later
    // on the GUI thread with the recognised lines joined by line feeds, or with nothing when
    // nothing was recognised or anything failed (no such file, not an image, no recogniser).
    static void recognizeText(const QUrl& fileUrl, Completion completion);

    // Replaces everything on the clipboard with the text as plain text. GUI thread only.
    static void copyToClipboard(const QString& text);

    // The languages the recognition reads, in order of preference: "ko-KR", "en-US".
    static QStringList recognitionLanguages();
};
