#include <QuorlinCaptureKit/Pins/PinnedImageWindow.h>

#include <QuorlinCaptureKit/Recognition/OCRService.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

constexpr qreal longestSide = 600;
constexpr int smallestWidth = 120;
constexpr int smallestHeight = 90;
// A pinned file larger than this is not read into memory for a copy.
constexpr qint64 maximumCopyBytes = qint64(512) * 1024 * 1024;

bool isPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromHex("89504e470d0a1a0a"));
}

} // namespace

PinnedImageWindow::PinnedImageWindow(const QUrl& url, const QImage& image, int windowLevel,
    const PinnedImageWindowLabels& labels, SavePanelPresenter savePanelPresenter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , url_(url)
    , image_(image)
    , labels_(labels)
    , savePanelPresenter_(std::move(savePanelPresenter))
{
    recognizeText = [](const QUrl& file, std::function<void(std::optional<QString>)> completion) {
        OCRService::recognizeText(file, std::move(completion));
    };
    copyText = [](const QString& text) { OCRService::copyToClipboard(text); };

    setWindowTitle(QFileInfo(url_.toLocalFile()).fileName());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Without a compositing manager a window cannot be see-through: the margins are cut away (see
    // updateMask, which follows a compositing manager that comes or goes later).
    translucent_ = CompositingStatus::shared().isCompositingManagerRunning();
    if (translucent_)
        setAttribute(Qt::WA_TranslucentBackground);
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] { updateMask(); });

    closeButton_ = new QToolButton(this);
    closeButton_->setAutoRaise(true);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setCursor(Qt::ArrowCursor);
    closeButton_->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), 18, Qt::white, 2.0)));
    closeButton_->setIconSize(QSize(18, 18));
    closeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    closeButton_->setToolTip(labels_.close);
    auto* shadow = new QGraphicsDropShadowEffect(closeButton_);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    closeButton_->setGraphicsEffect(shadow);
    connect(closeButton_, &QToolButton::clicked, this, &PinnedImageWindow::closeWindow);

    resize(initialSize(image_.deviceIndependentSize()));
    closeButton_->setGeometry(6, 6, 18, 18);
    WindowStacker::shared().setLevel(this, windowLevel);
    WindowStacker::shared().setOnAllWorkspaces(this, true);

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

PinnedImageWindow::~PinnedImageWindow()
{
    WindowStacker::shared().forget(this);
}

QSize PinnedImageWindow::initialSize(const QSizeF& imageSize)
{
    const qreal w = imageSize.width();
    const qreal h = imageSize.height();
    qreal scale = 1.0;
    if (w > 1)
        scale = std::min(scale, longestSide / w);
    if (h > 1)
        scale = std::min(scale, longestSide / h);
    return QSize(std::max(qRound(w * scale), smallestWidth), std::max(qRound(h * scale), smallestHeight));
}

QString PinnedImageWindow::proposedName(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    if (info.suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0)
        return info.fileName();
    return info.completeBaseName() + QStringLiteral(".png");
}

QString PinnedImageWindow::saveFailedMessage()
{
    return L::t(QStringLiteral("이미지를 저장하지 못했습니다"), QStringLiteral("Could not save the image"));
}

bool PinnedImageWindow::writeCopy(const QString& source, const QString& target, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QString reason;
    const std::unique_ptr<QFile> in = RegularFile::openForReading(source, &reason);
    if (!in)
        return fail(QStringLiteral("cannot read %1: %2").arg(source, reason));
    if (in->size() > maximumCopyBytes)
        return fail(QStringLiteral("%1 is too large").arg(source));
    QByteArray bytes = in->readAll();
    in->close();
    if (!isPng(bytes)) {
        // Another kind of image (a camera's JPEG): the copy is a real PNG, not the same bytes
        // under a PNG name.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        if (image.isNull())
            return fail(QStringLiteral("%1 is no readable image").arg(source));
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        if (!QImageWriter(&out, "png").write(image))
            return fail(QStringLiteral("cannot encode a PNG"));
        bytes = std::move(png);
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    return true;
}

void PinnedImageWindow::showWindow()
{
    show();
    raise();
    WindowStacker::shared().activate(this);
    setFocus(Qt::ActiveWindowFocusReason);
}

void PinnedImageWindow::copyImageToClipboard()
{
    if (image_.isNull())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(image_);
}

void PinnedImageWindow::saveAsCopy()
{
    if (!savePanelPresenter_)
        return;
    auto* panel = new QFileDialog(nullptr, labels_.save, CaptureStorage::defaultCaptureDirectory());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(QStringLiteral("PNG (*.png)"));
    panel->setDefaultSuffix(QStringLiteral("png"));
    panel->selectFile(proposedName(url_));
    QPointer<PinnedImageWindow> self(this);
    QPointer<QFileDialog> held(panel);
    savePanelPresenter_(*panel, [self, held](int result) {
        const QString target = held && result == QDialog::Accepted ? held->selectedFiles().value(0) : QString();
        if (held)
            held->deleteLater();
        if (!self || target.isEmpty())
            return;
        QString error;
        if (!writeCopy(self->url_.toLocalFile(), target, &error)) {
            quorlinLog(QStringLiteral("Quorlin PinnedImage: save failed - ") + error);
            if (self->showToast)
                self->showToast(saveFailedMessage());
        }
    });
}

void PinnedImageWindow::runOCR()
{
    if (!recognizeText)
        return;
    QPointer<PinnedImageWindow> self(this);
    recognizeText(url_, [self](std::optional<QString> text) {
        if (!self || !text || text->isEmpty())
            return;
        if (self->copyText)
            self->copyText(*text);
    });
}

void PinnedImageWindow::closeWindow()
{
    hide();
    if (onClose)
        onClose();
}

QMenu* PinnedImageWindow::makeContextMenu()
{
    auto* menu = new QMenu(this);
    menu->addAction(labels_.copyImage, this, &PinnedImageWindow::copyImageToClipboard);
    menu->addAction(labels_.save, this, &PinnedImageWindow::saveAsCopy);
    menu->addAction(labels_.extractText, this, &PinnedImageWindow::runOCR);
    menu->addSeparator();
    menu->addAction(labels_.close, this, &PinnedImageWindow::closeWindow);
    return menu;
}

QRect PinnedImageWindow::imageRect() const
{
    if (image_.isNull())
        return rect();
    const QSize fitted = image_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio).toSize();
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PinnedImageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(imageRect()), image_);
}

void PinnedImageWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    closeButton_->setGeometry(6, 6, 18, 18);
    updateMask();
}

void PinnedImageWindow::updateMask()
{
    // A see-through window shows its margins while a compositing manager blends them.
    if (translucent_ && CompositingStatus::shared().isCompositingManagerRunning()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // No see-through margins without a compositor: the window is only the image and its button.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    QRegion shape = QRegion(path.toFillPolygon().toPolygon()) & QRegion(imageRect());
    shape += closeButton_->geometry();
    setMask(shape);
}

void PinnedImageWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

Qt::Edges PinnedImageWindow::edgesAt(const QPoint& point) const
{
    Qt::Edges edges;
    if (point.x() < resizeMargin)
        edges |= Qt::LeftEdge;
    if (point.x() >= width() - resizeMargin)
        edges |= Qt::RightEdge;
    if (point.y() < resizeMargin)
        edges |= Qt::TopEdge;
    if (point.y() >= height() - resizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void PinnedImageWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressPoint_ = event->position().toPoint();
    pressEdges_ = edgesAt(*pressPoint_);
}

void PinnedImageWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressPoint_.reset();
    QWidget::mouseReleaseEvent(event);
}

void PinnedImageWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (pressPoint_ && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - *pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        const Qt::Edges edges = pressEdges_;
        pressPoint_.reset();
        if (QWindow* window = windowHandle()) {
            if (edges)
                window->startSystemResize(edges);
            else
                window->startSystemMove();
        }
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    setCursor(shape);
    QWidget::mouseMoveEvent(event);
}

void PinnedImageWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
