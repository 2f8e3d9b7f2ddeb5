#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerCard.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerView.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

WindowCapturePickerWindow::WindowCapturePickerWindow(
    std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(new WindowCapturePickerModel(std::move(onPick), std::move(onCancel), this))
{
    setUp();
}

WindowCapturePickerWindow::WindowCapturePickerWindow(WindowCapturePickerModel* model, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(model)
{
    model_->setParent(this);
    setUp();
}

WindowCapturePickerWindow::~WindowCapturePickerWindow()
{
    WindowStacker::shared().forget(this);
}

void WindowCapturePickerWindow::setUp()
{
    setWindowTitle(L::t(QStringLiteral("윈도우 캡쳐"), QStringLiteral("Window Capture")));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    view_ = new WindowCapturePickerView(*model_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(620, 420);
    resize(initialWidth, initialHeight);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

void WindowCapturePickerWindow::present(QScreen* screen)
{
    QScreen* target = screen ? screen : QGuiApplication::primaryScreen();
    if (!target && !QGuiApplication::screens().isEmpty())
        target = QGuiApplication::screens().first();
    show();
    if (target) {
        // Once shown the frame is known; the frame, title bar included, is what is centred.
        QRect frame = frameGeometry();
        frame.moveCenter(target->availableGeometry().center());
        move(frame.topLeft());
    }
    raise();
    WindowStacker::shared().activate(this);
    const qreal ratio = target ? target->devicePixelRatio() : devicePixelRatioF();
    model_->setCardThumbnailSize(
        (QSizeF(WindowCapturePickerCard::thumbnailRoom(WindowCapturePickerView::maximumCellWidth)) * ratio).toSize());
    model_->reload();
}

void WindowCapturePickerWindow::warmUp()
{
    // A model that asks for nothing: the picker shows its loading state.
    WindowCapturePickerWindow picker(new WindowCapturePickerModel({}, {}, WindowCapturePickerModel::Environment()));
    picker.grab();
    WindowCapturePickerItem item;
    item.appName = QStringLiteral("App");
    item.displayName = QStringLiteral("Window");
    item.frame = QRectF(0, 0, 640, 400);
    QImage thumbnail(
        WindowCapturePickerCard::thumbnailRoom(WindowCapturePickerView::maximumCellWidth), QImage::Format_RGB32);
    thumbnail.fill(Qt::black);
    item.thumbnail = thumbnail;
    item.cardThumbnail = thumbnail;
    WindowCapturePickerCard card(item, &picker.view());
    card.resize(WindowCapturePickerView::maximumCellWidth, WindowCapturePickerCard::cardHeight);
    card.grab();
}

void WindowCapturePickerWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (onClose)
        onClose();
}
