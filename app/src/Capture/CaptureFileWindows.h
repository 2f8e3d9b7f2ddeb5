#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class AudioTrimWindow;
class PinnedImageWindow;

// The short-lived windows a capture file opens: pinned images and the trim editors. Each lives
// in its list from its opening until it closes. GUI thread only.
class CaptureFileWindows : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> hideCapturePanel;
        std::function<void(const QString&)> showToast;
        // The video trim editor comes with its own issue; until then its requests are logged.
        std::function<void(const QUrl&)> openVideoTrim;
        // Opens the audio trim editor (openAudioTrimWindow unless replaced).
        std::function<void(const QUrl&)> openAudioTrim;
    };

    explicit CaptureFileWindows(QObject* parent = nullptr);
    ~CaptureFileWindows() override;

    Hooks hooks;

    // Pins the image of the file in a window of its own; nothing when it is no readable image.
    void pinImage(const QUrl& file);
    // The trim editor for the file: the audio one for audio files, else the video one.
    void openTrim(const QUrl& file);

    QList<PinnedImageWindow*> pinnedImageWindows() const;
    // One editor window per request, kept until it closes.
    AudioTrimWindow* openAudioTrimWindow(const QUrl& file);
    QList<AudioTrimWindow*> audioTrimWindows() const;

    // m4a, aac, wav and mp3, in any letter case.
    static bool isAudioFile(const QUrl& file);

private:
    QList<QPointer<PinnedImageWindow>> pinnedImageWindows_;
    QList<QPointer<AudioTrimWindow>> audioTrimWindows_;
};
