#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorView.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/FileDialogMessage.h>
#include <QuorlinCore/Modal/QuorlinAlert.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Storage/ImageFileReading.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <memory>

AnnotationEditorWindow::AnnotationEditorWindow(const QString& sourcePath, const QImage& image,
    AnnotationEditorSettingsProviding& settings, int windowLevel, bool sourceIsTemporary, PanelPresenter panelPresenter,
    QWidget* parent)
    : QWidget(parent, Qt::Window)
    , windowLevel_(windowLevel)
    , sourceIsTemporary_(sourceIsTemporary)
    , panelPresenter_(std::move(panelPresenter))
{
    moveToTrash = [](const QString& path) { return DesktopService::shared().moveToTrash(path); };
    const QImage background = image.isNull() ? placeholderImage() : image;
    model_ = std::make_unique<AnnotationEditorModel>(sourcePath, background, settings);

    setWindowTitle(QFileInfo(sourcePath).fileName());
    resize(defaultWidth, defaultHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new AnnotationEditorView(*model_, this);
    layout->addWidget(view_);
    WindowRoles::setOwnKeys(this, AnnotationEditorView::ownKeys());

    // Each view's commands reach only its own window's canvas.
    connect(view_, &AnnotationEditorView::importImageRequested, this, &AnnotationEditorWindow::showImportImagePanel);
    connect(view_, &AnnotationEditorView::saveRequested, this, &AnnotationEditorWindow::showSavePanel);
    connect(view_, &AnnotationEditorView::closeRequested, this, &QWidget::close);
    AnnotationCanvasView* board = view_->canvas();
    connect(view_, &AnnotationEditorView::applyCropRequested, board, &AnnotationCanvasView::applyCrop);
    connect(view_, &AnnotationEditorView::cancelCropRequested, board, &AnnotationCanvasView::cancelCrop);
    connect(view_, &AnnotationEditorView::zoomInRequested, board,
        [board] { board->setZoom(board->zoomScale() * 1.25, QRectF(board->rect()).center()); });
    connect(view_, &AnnotationEditorView::zoomOutRequested, board,
        [board] { board->setZoom(board->zoomScale() * 0.8, QRectF(board->rect()).center()); });
    connect(view_, &AnnotationEditorView::zoomResetRequested, board, &AnnotationCanvasView::resetZoom);

    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AnnotationEditorWindow::applicationWillTerminate);
}

AnnotationEditorWindow::~AnnotationEditorWindow()
{
    WindowStacker::shared().forget(this);
}

AnnotationCanvasView* AnnotationEditorWindow::canvas() const
{
    return view_ ? view_->canvas() : nullptr;
}

void AnnotationEditorWindow::present()
{
    TeacherDisplay::centre(this);
    WindowStacker::shared().setLevel(this, windowLevel_);
    show();
    raise();
    WindowStacker::shared().activate(this);
    if (AnnotationCanvasView* board = canvas())
        board->setFocus(Qt::ActiveWindowFocusReason);
}

void AnnotationEditorWindow::applicationWillTerminate()
{
    applicationEnding_ = true;
}

QImage AnnotationEditorWindow::loadImage(const QString& path, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QImage();
    };
    QString openError;
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path, &openError);
    if (!file)
        return fail(openError);
    QImageReader reader;
    ImageFileReading::use(reader, *file, path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(imageAllocationLimitMB);
    // A picture the editor cannot hold is refused by its size, before any decoding.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(imageAllocationLimitMB) * 1024 * 1024) {
        quorlinLog(QStringLiteral("Quorlin: annotation image too large path=%1 size=%2x%3")
                       .arg(quorlinQuoted(path))
                       .arg(size.width())
                       .arg(size.height()));
        return fail(L::t(QStringLiteral("그림이 너무 커서 열 수 없습니다 (%1×%2 픽셀)"),
            QStringLiteral("the picture is too large to open (%1×%2 pixels)"),
            QStringLiteral("រូបភាពធំពេក មិនអាចបើកបានទេ (%1×%2 ភីកសែល)"))
                        .arg(size.width())
                        .arg(size.height()));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        quorlinLog(QStringLiteral("Quorlin: annotation image unreadable path=%1 error=%2")
                       .arg(quorlinQuoted(path), reader.errorString()));
        return fail(PlainReasons::of(SystemFailure::damaged));
    }
    return image;
}

QuorlinAlert AnnotationEditorWindow::imageFailureAlert(const QString& title, const QString& path, const QString& reason)
{
    QuorlinAlert alert;
    alert.style = QuorlinAlert::Style::warning;
    alert.title = title;
    alert.text = L::t(QStringLiteral("\u201C%1\u201D: %2"), QStringLiteral("\u201C%1\u201D: %2"),
        QStringLiteral("\u201C%1\u201D: %2"))
                     .arg(QFileInfo(path).fileName(), reason);
    alert.buttons = { L::t(QStringLiteral("확인"), QStringLiteral("OK"), QStringLiteral("យល់ព្រម")) };
    return alert;
}

bool AnnotationEditorWindow::isSameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    const QByteArray pathA = QFile::encodeName(a);
    const QByteArray pathB = QFile::encodeName(b);
    if (::stat(pathA.constData(), &first) != 0 || ::stat(pathB.constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool AnnotationEditorWindow::isRemovableCaptureName(const QString& fileName)
{
    return fileName.startsWith(AnnotationEditorModel::captureNamePrefix())
        && !fileName.startsWith(AnnotationEditorModel::annotatedNamePrefix());
}

QImage AnnotationEditorWindow::placeholderImage()
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            quorlinLog(QStringLiteral("Quorlin: CoreGraphics CGContext creation failed for annotation placeholder; "
                                      "using static fallback pixel"));
            static const uchar pixel[4] = { 0x80, 0x80, 0x80, 0xFF };
            return QImage(pixel, 1, 1, 4, QImage::Format_RGBA8888_Premultiplied).copy();
        }
    }
    image.fill(QuorlinPalette::systemGray());
    return image;
}

void AnnotationEditorWindow::showImportImagePanel()
{
    if (!panelPresenter_)
        return;
    auto* panel = new QFileDialog(this, L::t(QStringLiteral("이미지 삽입"), QStringLiteral("Insert Image")),
        QFileInfo(model_->sourcePath()).absolutePath());
    FileDialogMessage::show(*panel, L::t(QStringLiteral("편집 중인 캡처 위에 삽입할 이미지 파일을 선택하세요."),
        QStringLiteral("Choose an image file to insert on top of the capture.")));
    panel->setLabelText(QFileDialog::Accept, L::t(QStringLiteral("삽입"), QStringLiteral("Insert")));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.webp *.heic *.heif)"));
    raise();
    activateWindow();
    QPointer<AnnotationEditorWindow> self(this);
    QPointer<QFileDialog> held(panel);
    panelPresenter_(*panel, this, [self, held](int result) {
        const QString path = held && result == QDialog::Accepted ? held->selectedFiles().value(0) : QString();
        if (held)
            held->deleteLater();
        if (self && !path.isEmpty())
            self->importImage(path);
    });
}

void AnnotationEditorWindow::importImage(const QString& path)
{
    QString reason;
    const QImage image = loadImage(path, &reason);
    if (image.isNull()) {
        showImportImageFailure(path, reason);
        return;
    }
    model_->addImportedImage(image);
    if (AnnotationCanvasView* board = canvas())
        board->update();
}

void AnnotationEditorWindow::showImportImageFailure(const QString& path, const QString& reason)
{
    QuorlinAlert alert = imageFailureAlert(L::t(QStringLiteral("이미지를 불러올 수 없습니다"),
                                               QStringLiteral("Could Not Import Image"), QStringLiteral("មិនអាចនាំចូលរូបភាពបានទេ")),
        path, reason);
    // A file that is there but holds no picture we read: the usual advice. A picture too large, or
    // a file that could not be opened, says its own reason.
    if (reason.isEmpty() || reason == PlainReasons::of(SystemFailure::damaged)) {
        const QString name = QFileInfo(path).fileName();
        alert.text = L::t(name + QStringLiteral("이 지원되는 이미지 파일인지 확인하세요."),
            QStringLiteral("Make sure ") + name + QStringLiteral(" is a supported image file."),
            QStringLiteral("សូមប្រាកដថា ") + name + QStringLiteral(" ជាឯកសាររូបភាពដែលគាំទ្រ។"));
    }
    QuorlinModalRouter::alert(alert, this);
}

void AnnotationEditorWindow::showSavePanel()
{
    if (!panelPresenter_)
        return;
    // The copy holds what the editor shows, a text still being typed included.
    if (AnnotationCanvasView* board = canvas())
        board->commitPendingTextIfAny();
    std::optional<AnnotationEditorModel::SaveRequest> request = model_->makeSaveRequest();
    if (!request)
        return;
    QFileDialog* panel = request->panel.release();
    panel->setParent(this, panel->windowFlags() | Qt::Dialog);
    const QImage image = request->image;
    raise();
    activateWindow();
    QPointer<AnnotationEditorWindow> self(this);
    QPointer<QFileDialog> held(panel);
    panelPresenter_(*panel, this, [self, held, image](int result) {
        const QString path = held && result == QDialog::Accepted ? held->selectedFiles().value(0) : QString();
        if (held)
            held->deleteLater();
        if (self && !path.isEmpty())
            self->finishSave(image, path);
    });
}

bool AnnotationEditorWindow::finishSave(const QImage& image, const QString& path)
{
    const std::optional<QString> written = AnnotationEditorModel::writeImage(image, path);
    if (!written)
        return false;
    didSaveFinalImage_ = true;
    removeOriginalCaptureIfNeeded(*written);
    closeAfterSuccessfulSave();
    return true;
}

void AnnotationEditorWindow::removeOriginalCaptureIfNeeded(const QString& savedPath)
{
    if (!sourceIsTemporary_)
        return;
    // The save replaced the source itself (perhaps through a linked folder): keep it.
    if (isSameFile(model_->sourcePath(), savedPath))
        return;
    removeTemporarySourceIfNeeded();
}

void AnnotationEditorWindow::removeTemporarySourceIfNeeded()
{
    const QString source = QFileInfo(model_->sourcePath()).absoluteFilePath();
    if (!isRemovableCaptureName(QFileInfo(source).fileName()) || !QFileInfo::exists(source))
        return;
    if (!moveToTrash || !moveToTrash(source))
        quorlinLog(QStringLiteral("Quorlin Annotate: could not move the capture to the trash — ") + source);
}

void AnnotationEditorWindow::closeAfterSuccessfulSave()
{
    QTimer::singleShot(0, this, [this] { close(); });
}

void AnnotationEditorWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (closed_)
        return;
    closed_ = true;
    if (AnnotationCanvasView* board = canvas())
        board->commitPendingTextIfAny();
    const bool ending = applicationEnding_ || QCoreApplication::closingDown();
    if (sourceIsTemporary_ && !didSaveFinalImage_ && !ending)
        removeTemporarySourceIfNeeded();
    if (onClose)
        onClose();
}
