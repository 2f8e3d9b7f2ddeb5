#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class AudioTrimWindow;
class RecordingTrimSettingsProviding;
class RecordingTrimWindow;
class AnnotationEditorSettingsProviding;
class AnnotationEditorWindow;
class PinnedImageWindow;

// The short-lived windows a capture file opens: pinned images, annotation editors and the trim
// editors. Each lives in its list from its opening until it closes. GUI thread only.
class CaptureFileWindows : public QObject {
    Q_OBJECT
public:
    // Each says what the windows do without it.
    struct Hooks {
        // The capture panel goes before a trim editor opens; unset, an open panel stays.
        std::function<void()> hideCapturePanel;
        // A pin's notices ("Copied"); unset, none shows.
        std::function<void(const QString&)> showToast;
        // Test seam: opens the video trim editor (openVideoTrimWindow when the trim settings were
        // given) and the audio trim editor (openAudioTrimWindow), as the constructor sets them;
        // cleared, the request is logged and no editor opens.
        std::function<void(const QUrl&)> openVideoTrim;
        std::function<void(const QUrl&)> openAudioTrim;
        // Rescans the recent captures (an editor closed: its source may have gone to the trash
        // or a copy may have appeared); unset, the list catches up at its next refresh.
        std::function<void()> refreshRecentCaptures;
    };

    explicit CaptureFileWindows(AnnotationEditorSettingsProviding& annotationSettings, QObject* parent = nullptr);
    CaptureFileWindows(AnnotationEditorSettingsProviding& annotationSettings,
        RecordingTrimSettingsProviding& recordingTrimSettings, QObject* parent = nullptr);
    ~CaptureFileWindows() override;

    Hooks hooks;

    // Pins the image of the file in a window of its own; nothing when it is no readable image.
    void pinImage(const QUrl& file);
    // The annotation editor over the file's image; nothing when it is no readable image. A
    // temporary source (a fresh capture) may go to the trash when the editor is done with it.
    void openAnnotationEditor(const QUrl& file, bool sourceIsTemporary);
    // The application is ending: open editors close without touching their sources.
    void applicationWillTerminate();
    // The trim editor for the file: the audio one for audio files, else the video one.
    void openTrim(const QUrl& file);

    QList<PinnedImageWindow*> pinnedImageWindows() const;
    // One editor window per request, kept until it closes.
    AudioTrimWindow* openAudioTrimWindow(const QUrl& file);
    QList<AudioTrimWindow*> audioTrimWindows() const;
    // One video editor per request at the result windows' level, kept until it closes; needs the
    // trim settings (none without them).
    RecordingTrimWindow* openVideoTrimWindow(const QUrl& file);
    QList<RecordingTrimWindow*> videoTrimWindows() const;
    QList<AnnotationEditorWindow*> annotationEditorWindows() const;

    // m4a, aac, wav and mp3, in any letter case.
    static bool isAudioFile(const QUrl& file);

private:
    AnnotationEditorSettingsProviding& annotationSettings_;
    QList<QPointer<PinnedImageWindow>> pinnedImageWindows_;
    RecordingTrimSettingsProviding* recordingTrimSettings_ = nullptr;
    QList<QPointer<AudioTrimWindow>> audioTrimWindows_;
    QList<QPointer<RecordingTrimWindow>> videoTrimWindows_;
    QList<QPointer<AnnotationEditorWindow>> annotationEditorWindows_;
};
