#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnnotationCanvasView;
class AnnotationEditorModel;
class AnnotationEditorSettingsProviding;
class AnnotationEditorView;
class QFileDialog;

// The window of one annotation editor: owns the document, hosts the editor view, opens centred
// on the screen under the pointer, runs the insert-picture and save dialogs as window-modal
// sheets and closes itself after a successful save. A temporary source (a fresh capture) goes to
// the trash once its annotated copy is saved elsewhere, or when the user closes the editor
// without saving; never when the application ends. GUI thread only.
class AnnotationEditorWindow : public QWidget {
    Q_OBJECT
public:
    // Shows a dialog as a sheet on the window and reports its result (QDialog::Accepted or
    // Rejected) once.
    using PanelPresenter
        = std::function<void(QFileDialog& panel, QWidget* window, std::function<void(int)> completion)>;

    static constexpr int defaultWidth = 980;
    static constexpr int defaultHeight = 720;
    // The largest picture read (source or insert), in megabytes of decoded pixels.
    static constexpr int imageAllocationLimitMB = 1024;

    AnnotationEditorWindow(const QString& sourcePath, const QImage& image, AnnotationEditorSettingsProviding& settings,
        int windowLevel, bool sourceIsTemporary, PanelPresenter panelPresenter, QWidget* parent = nullptr);
    ~AnnotationEditorWindow() override;

    // Runs each time the window closes (also after a successful save).
    std::function<void()> onClose;
    // Moves a file to the desktop's trash; true when it went.
    std::function<bool(const QString& path)> moveToTrash;

    AnnotationEditorModel& model() const { return *model_; }
    AnnotationEditorView* editorView() const { return view_; }
    AnnotationCanvasView* canvas() const;
    bool sourceIsTemporary() const { return sourceIsTemporary_; }
    bool didSaveFinalImage() const { return didSaveFinalImage_; }

    // Shows the window centred on the display the teacher works on (TeacherDisplay), in front, with
    // the keyboard.
    void present();
    // The application is ending: closing from now on leaves the temporary source alone.
    void applicationWillTerminate();

    void showImportImagePanel();
    void importImage(const QString& path);
    void showSavePanel();
    // Writes the flattened image to the path the save dialog answered; on success removes the
    // temporary source when it is another file and closes on the next event-loop turn.
    bool finishSave(const QImage& image, const QString& path);

    // Reads an outside picture with a bound on its decoded size; null when it is none, with why
    // in `reason` (in the interface language).
    static QImage loadImage(const QString& path, QString* reason = nullptr);
    // The alert for a picture that could not be read: the title, then "“name”: reason".
    static QuorlinAlert imageFailureAlert(const QString& title, const QString& path, const QString& reason);
    // Whether the two paths name one file (same device and inode), symbolic links followed.
    static bool isSameFile(const QString& a, const QString& b);
    // A capture of ours ("Quorlin Shot - ") that is not an earlier annotated copy.
    static bool isRemovableCaptureName(const QString& fileName);
    // A 100 × 100 grey picture for a source without usable pixels.
    static QImage placeholderImage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showImportImageFailure(const QString& path, const QString& reason);
    void removeOriginalCaptureIfNeeded(const QString& savedPath);
    void removeTemporarySourceIfNeeded();
    void closeAfterSuccessfulSave();

    std::unique_ptr<AnnotationEditorModel> model_;
    AnnotationEditorView* view_ = nullptr;
    int windowLevel_ = 0;
    bool sourceIsTemporary_ = false;
    bool didSaveFinalImage_ = false;
    bool applicationEnding_ = false;
    bool closed_ = false;
    PanelPresenter panelPresenter_;
};
