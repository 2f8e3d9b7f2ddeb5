#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;

// What follows a saved screenshot, as the settings choose it (`screenshotPostAction`): nothing,
// text recognition (the text goes to the clipboard), a pinned image, the annotation editor, or
// recognition and a pin.
//
// The pinned image and the annotation editor come with their windows; until then the saved file
// stays where it is, a toast names it and the request is logged. GUI thread only.
class ScreenshotPostActions : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Test seam: reads the text of an image file, the answer later on the GUI thread;
        // OCRService's recognition when unset.
        std::function<void(const QUrl&, std::function<void(std::optional<QString>)>)> recognizeText;
        // Test seam: puts the text on the clipboard; OCRService's clipboard when unset.
        std::function<void(const QString&)> copyToClipboard;
        // Shows the capture toast; unset, none shows (what it would say is logged).
        std::function<void(const QString&)> showToast;
        // The windows that open a capture file; unset, the file stays where it was saved and a
        // toast names it.
        std::function<void(const QUrl&)> pinImage;
        std::function<void(const QUrl&, bool sourceIsTemporary)> openAnnotationEditor;
    };

    explicit ScreenshotPostActions(AppSettings& settings, QObject* parent = nullptr);

    Hooks hooks;

    void applyScreenshotPostAction(const QUrl& file);
    // Copies the text of the image to the clipboard; logs what it found.
    void runOCR(const QUrl& file);
    void pinImage(const QUrl& file);
    void openAnnotationEditor(const QUrl& file, bool sourceIsTemporary);

    // The toast that names a saved file whose follow-up window is not there yet.
    static QString savedFileMessage(const QUrl& file);

private:
    void showSavedFile(const QString& action, const QUrl& file);

    AppSettings& settings_;
};
