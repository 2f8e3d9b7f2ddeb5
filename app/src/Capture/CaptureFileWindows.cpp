#include "Capture/CaptureFileWindows.h"

#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCaptureKit/Pins/PinnedImageWindow.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Storage/ImageFileReading.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimWindow.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>

#include <QFileInfo>
#include <QFile>
#include <QImageReader>

#include <memory>

CaptureFileWindows::CaptureFileWindows(AnnotationEditorSettingsProviding& annotationSettings, QObject* parent)
    : QObject(parent)
    , annotationSettings_(annotationSettings)
{
    hooks.openAudioTrim = [this](const QUrl& file) { openAudioTrimWindow(file); };
}

CaptureFileWindows::CaptureFileWindows(AnnotationEditorSettingsProviding& annotationSettings,
    RecordingTrimSettingsProviding& recordingTrimSettings, QObject* parent)
    : CaptureFileWindows(annotationSettings, parent)
{
    recordingTrimSettings_ = &recordingTrimSettings;
    hooks.openVideoTrim = [this](const QUrl& file) { openVideoTrimWindow(file); };
}

CaptureFileWindows::~CaptureFileWindows()
{
    applicationWillTerminate();
    for (const QPointer<AnnotationEditorWindow>& window : std::as_const(annotationEditorWindows_))
        delete window.data();
    for (const QPointer<PinnedImageWindow>& window : std::as_const(pinnedImageWindows_))
        delete window.data();
    for (const QPointer<AudioTrimWindow>& window : std::as_const(audioTrimWindows_))
        delete window.data();
    for (const QPointer<RecordingTrimWindow>& window : std::as_const(videoTrimWindows_))
        delete window.data();
}

AudioTrimWindow* CaptureFileWindows::openAudioTrimWindow(const QUrl& file)
{
    auto* window = new AudioTrimWindow(file.toLocalFile());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    audioTrimWindows_.append(window);
    QPointer<CaptureFileWindows> self(this);
    QPointer<AudioTrimWindow> weak(window);
    window->onClose = [self, weak] {
        if (!self)
            return;
        self->audioTrimWindows_.removeIf(
            [&](const QPointer<AudioTrimWindow>& entry) { return !entry || entry == weak; });
        if (weak)
            weak->deleteLater();
    };
    window->present();
    return window;
}

QList<AudioTrimWindow*> CaptureFileWindows::audioTrimWindows() const
{
    QList<AudioTrimWindow*> list;
    for (const QPointer<AudioTrimWindow>& window : audioTrimWindows_) {
        if (window)
            list.append(window);
    }
    return list;
}

RecordingTrimWindow* CaptureFileWindows::openVideoTrimWindow(const QUrl& file)
{
    if (!recordingTrimSettings_)
        return nullptr;
    quorlinLog(QStringLiteral("Quorlin: video trim editor opened file=") + file.toLocalFile());
    auto* window
        = new RecordingTrimWindow(file.toLocalFile(), *recordingTrimSettings_, WindowLevel::quorlinResultWindow);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    videoTrimWindows_.append(window);
    QPointer<CaptureFileWindows> self(this);
    QPointer<RecordingTrimWindow> weak(window);
    window->onClose = [self, weak] {
        if (!self)
            return;
        quorlinLog(QStringLiteral("Quorlin: video trim editor closed"));
        self->videoTrimWindows_.removeIf(
            [&](const QPointer<RecordingTrimWindow>& entry) { return !entry || entry == weak; });
        if (weak)
            weak->deleteLater();
    };
    // A trimmed copy, a GIF or a zoomed export shows in the recent captures at once.
    window->onExported = [self](const QString& path) {
        quorlinLog(QStringLiteral("Quorlin: video trim export saved file=") + path);
        if (self && self->hooks.refreshRecentCaptures)
            self->hooks.refreshRecentCaptures();
    };
    window->present();
    return window;
}

QList<RecordingTrimWindow*> CaptureFileWindows::videoTrimWindows() const
{
    QList<RecordingTrimWindow*> list;
    for (const QPointer<RecordingTrimWindow>& window : videoTrimWindows_) {
        if (window)
            list.append(window);
    }
    return list;
}

QList<PinnedImageWindow*> CaptureFileWindows::pinnedImageWindows() const
{
    QList<PinnedImageWindow*> list;
    for (const QPointer<PinnedImageWindow>& window : pinnedImageWindows_) {
        if (window)
            list.append(window);
    }
    return list;
}

void CaptureFileWindows::pinImage(const QUrl& file)
{
    // A file handed to us by name: only a regular file is read, and the open never waits.
    const std::unique_ptr<QFile> opened = RegularFile::openForReading(file.toLocalFile());
    if (!opened)
        return;
    QImageReader reader;
    ImageFileReading::use(reader, *opened, file.toLocalFile());
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    PinnedImageWindowLabels labels;
    labels.copyImage = L::t(QStringLiteral("이미지 복사"), QStringLiteral("Copy Image"));
    labels.save = L::t(QStringLiteral("저장..."), QStringLiteral("Save..."));
    labels.extractText = L::t(QStringLiteral("텍스트 추출 (OCR)"), QStringLiteral("Extract Text (OCR)"));
    labels.close = L::t(QStringLiteral("닫기"), QStringLiteral("Close"));
    auto* window = new PinnedImageWindow(file, image, WindowLevel::quorlinResultWindow, labels,
        [](QFileDialog& panel, std::function<void(int)> completion) {
            QuorlinModalRouter::open(panel, std::move(completion));
        });
    window->showToast = [this](const QString& text) {
        if (hooks.showToast)
            hooks.showToast(text);
    };
    pinnedImageWindows_.append(window);
    QPointer<PinnedImageWindow> weak(window);
    window->onClose = [this, weak] {
        pinnedImageWindows_.removeIf([&](const QPointer<PinnedImageWindow>& entry) { return !entry || entry == weak; });
        if (weak)
            weak->deleteLater();
    };
    window->showWindow();
}

QList<AnnotationEditorWindow*> CaptureFileWindows::annotationEditorWindows() const
{
    QList<AnnotationEditorWindow*> list;
    for (const QPointer<AnnotationEditorWindow>& window : annotationEditorWindows_) {
        if (window)
            list.append(window);
    }
    return list;
}

void CaptureFileWindows::openAnnotationEditor(const QUrl& file, bool sourceIsTemporary)
{
    const QString path = file.toLocalFile();
    QString reason;
    const QImage image = AnnotationEditorWindow::loadImage(path, &reason);
    if (image.isNull()) {
        QuorlinModalRouter::alert(AnnotationEditorWindow::imageFailureAlert(
            L::t(QStringLiteral("이미지를 열 수 없습니다"), QStringLiteral("The picture cannot be opened"),
                QStringLiteral("មិនអាចបើករូបភាពបានទេ")),
            path, reason));
        return;
    }
    auto* window = new AnnotationEditorWindow(path, image, annotationSettings_, WindowLevel::quorlinResultWindow,
        sourceIsTemporary, [](QFileDialog& panel, QWidget* parent, std::function<void(int)> completion) {
            QuorlinModalRouter::openSheet(panel, parent, std::move(completion));
        });
    annotationEditorWindows_.append(window);
    QPointer<AnnotationEditorWindow> weak(window);
    window->onClose = [this, weak] {
        annotationEditorWindows_.removeIf(
            [&](const QPointer<AnnotationEditorWindow>& entry) { return !entry || entry == weak; });
        if (weak)
            weak->deleteLater();
        if (hooks.refreshRecentCaptures)
            hooks.refreshRecentCaptures();
    };
    window->present();
}

void CaptureFileWindows::applicationWillTerminate()
{
    for (const QPointer<AnnotationEditorWindow>& window : std::as_const(annotationEditorWindows_)) {
        if (window)
            window->applicationWillTerminate();
    }
}

bool CaptureFileWindows::isAudioFile(const QUrl& file)
{
    static const QStringList audio { QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"),
        QStringLiteral("mp3") };
    return audio.contains(QFileInfo(file.toLocalFile()).suffix().toLower());
}

void CaptureFileWindows::openTrim(const QUrl& file)
{
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    const auto& open = isAudioFile(file) ? hooks.openAudioTrim : hooks.openVideoTrim;
    if (open) {
        open(file);
        return;
    }
    quorlinLog(QStringLiteral("Quorlin: trim editor not available yet file=") + file.toLocalFile());
}
