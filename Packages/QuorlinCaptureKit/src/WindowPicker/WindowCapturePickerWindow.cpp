#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerCard.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerView.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowPlacement.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QKeyEvent>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The picker readied for the next opening. Only its native window is made ahead: its drawing
// memory (about 1.7 MB shared with the X server) would lie unused for as long as the application
// rests in the tray, and the first paint takes it when the picker opens.
struct Spare {
    QPointer<WindowCapturePickerWindow> window;
    bool scheduled = false;
    // A new spare is wanted (steps still pending for one handed out meanwhile make none).
    bool wanted = false;
    // Spares are made at all: from the first `prepareNext` until `stopPreparing`.
    bool preparing = false;
};

Spare& spare()
{
    static Spare s;
    return s;
}

// After a picker closes, the next one is readied this much later, clear of its closing.
constexpr int prepareDelayMs = 500;

QString windowTitleText()
{
    return L::t(QStringLiteral("윈도우 캡쳐"), QStringLiteral("Window Capture"));
}

void prepareStep();

void scheduleStep()
{
    Spare& s = spare();
    if (s.scheduled)
        return;
    s.scheduled = true;
    // A zero timer: one step per pass of the event loop, after what is waiting.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        spare().scheduled = false;
        prepareStep();
    });
}

void prepareStep()
{
    Spare& s = spare();
    if (!s.window) {
        if (!std::exchange(s.wanted, false))
            return;
        // Its callbacks come with `make`.
        s.window = new WindowCapturePickerWindow(
            std::function<void(const WindowCapturePickerItem&)>(), std::function<void()>());
        static const bool removedAtQuit = [] {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                &WindowCapturePickerWindow::stopPreparing);
            return true;
        }();
        Q_UNUSED(removedAtQuit);
        scheduleStep();
        return;
    }
    // The native window, in a turn of its own.
    s.window->winId();
}

} // namespace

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
    setWindowTitle(windowTitleText());
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    view_ = new WindowCapturePickerView(*model_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The view covers the whole window and paints its own background: filling the window
    // first would be a second pass over every pixel of each full paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(620, 420);
    resize(initialWidth, initialHeight);
    // It asks which window to take: above every window of ours (an editor open or not), with the
    // keyboard its own while it is up.
    WindowRoles::setAsksUser(this);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

void WindowCapturePickerWindow::present(QScreen* screen)
{
    QScreen* target = screen ? screen : QGuiApplication::primaryScreen();
    if (!target && !QGuiApplication::screens().isEmpty())
        target = QGuiApplication::screens().first();
    // Placed before it maps, so that it does not show where it was last and jump; once shown the
    // frame is known, and the frame, title bar included, is what is centred.
    if (target)
        WindowPlacement::centre(this, target);
    show();
    if (target)
        WindowPlacement::centre(this, target);
    WindowStacker::shared().orderFront(this);
    WindowStacker::shared().activate(this);
    const qreal ratio = target ? target->devicePixelRatio() : devicePixelRatioF();
    model_->setCardThumbnailSize(
        (QSizeF(WindowCapturePickerCard::thumbnailRoom(WindowCapturePickerView::maximumCellWidth)) * ratio).toSize());
    model_->reload();
}

WindowCapturePickerWindow* WindowCapturePickerWindow::make(
    std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel)
{
    Spare& s = spare();
    WindowCapturePickerWindow* window = s.window;
    s.window = nullptr;
    s.wanted = false;
    // A spare made before the interface language changed shows the other language.
    if (window && window->windowTitle() != windowTitleText()) {
        delete window;
        window = nullptr;
    }
    if (window) {
        window->model().onPick = std::move(onPick);
        window->model().onCancel = std::move(onCancel);
    } else {
        window = new WindowCapturePickerWindow(std::move(onPick), std::move(onCancel));
    }
    if (s.preparing) {
        QObject::connect(window, &QObject::destroyed, QCoreApplication::instance(), [] {
            QTimer::singleShot(prepareDelayMs, QCoreApplication::instance(), [] {
                if (spare().preparing)
                    prepareNext();
            });
        });
    }
    return window;
}

void WindowCapturePickerWindow::prepareNext()
{
    Spare& s = spare();
    s.preparing = true;
    if (s.window)
        return;
    s.wanted = true;
    scheduleStep();
}

void WindowCapturePickerWindow::stopPreparing()
{
    Spare& s = spare();
    s.preparing = false;
    s.wanted = false;
    delete s.window.data();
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
    prepareNext();
}

void WindowCapturePickerWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the picker, as closing its window does: nothing is taken.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowCapturePickerWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (onClose)
        onClose();
}
