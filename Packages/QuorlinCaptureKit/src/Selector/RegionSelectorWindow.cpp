#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorView.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Windows/KeyboardReturn.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>
#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

namespace {

constexpr qreal minimumWindowSide = 40;
// How often and how long the window asks for the keyboard while the server refuses it.
constexpr int keyboardRetryMs = 15;
constexpr int keyboardRetryLimit = 200;
const QString ownApplicationName = QStringLiteral("Quorlin");

// X pixels to Qt's global points on the screen.
QRectF toPoints(const QRect& native, const QRect& screenGeometry, qreal scale)
{
    return ServerPixels::toGlobal(native, screenGeometry.topLeft(), scale);
}

} // namespace

RegionSelectorWindow::RegionSelectorWindow(QScreen* screen, RegionSingleClickBehavior singleClickBehavior,
    const QColor& accentColor, bool showsHandles, const RegionSelectorHintText& hintText)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , targetScreen_(screen)
    , screenGeometry_(screen ? screen->geometry() : QRect())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Quorlin Area Selector"));
    if (screen)
        setScreen(screen);
    setGeometry(screenGeometry_);

    selectorView_ = new RegionSelectorView(screenGeometry_.size(), collectWindowFrames(screen), singleClickBehavior,
        accentColor, showsHandles, hintText, this);
    selectorView_->setGeometry(0, 0, screenGeometry_.width(), screenGeometry_.height());

    QPointer<RegionSelectorWindow> self(this);
    selectorView_->onSelect = [self](const QRectF& rect, Qt::KeyboardModifiers modifiers) {
        if (!self)
            return;
        const QRectF global = globalRect(rect, self->screenGeometry_, ScreenCoordinates::primaryScreenHeight());
        const auto kind = modifiers.testFlag(Qt::AltModifier) ? SelectionResult::Kind::video()
                                                              : SelectionResult::Kind::screenshot();
        const double delay = modifiers.testFlag(Qt::ControlModifier) ? 5.0 : 0.0;
        self->report(SelectionResult::region(global, kind, delay));
    };
    selectorView_->onPickColor = [self](const QString& hex, const QColor& color) {
        if (self)
            self->report(SelectionResult::region(QRectF(), SelectionResult::Kind::pickColor(hex, color), 0.0));
    };
    selectorView_->onScanQR = [self](const QString& text) {
        if (self)
            self->report(SelectionResult::region(QRectF(), SelectionResult::Kind::qrText(text), 0.0));
    };
    selectorView_->onCancel = [self] {
        if (self)
            self->report(SelectionResult::cancelled());
    };

    keyboardRetry_ = new QTimer(this);
    keyboardRetry_->setSingleShot(true);
    keyboardRetry_->setInterval(keyboardRetryMs);
    connect(keyboardRetry_, &QTimer::timeout, this, &RegionSelectorWindow::grabKeyboardSoon);
}

RegionSelectorWindow::~RegionSelectorWindow() = default;

void RegionSelectorWindow::present()
{
    setGeometry(screenGeometry_);
    WindowStacker::shared().setLevel(this, WindowLevel::areaSelector);
    // While it is up the keyboard is the selection's: Escape cancels it and nothing else. Then it
    // goes back to the window of ours that had it (an editor the capture was taken over).
    WindowRoles::setTakesKeyboard(this, true);
    KeyboardReturn::follow(this, QApplication::activeWindow(), KeyboardReturn::When::always);
    WindowStacker::shared().orderFront(this);
    selectorView_->setFocus();
    const QPoint pointer = QCursor::pos();
    // Key events go to the grabbing widget: the view.
    if (screenGeometry_.contains(pointer) || !QGuiApplication::screenAt(pointer)) {
        keyboardAttempts_ = 0;
        grabKeyboardSoon();
    }
    selectorView_->updateHover(QPointF(pointer - screenGeometry_.topLeft()));
}

void RegionSelectorWindow::setBackgroundImage(const QImage& image)
{
    selectorView_->setBackgroundImage(image);
}

void RegionSelectorWindow::enterEvent(QEnterEvent* event)
{
    // The keyboard follows the pointer to the display it is on.
    if (isVisible()) {
        keyboardGrabbed_ = false;
        keyboardAttempts_ = 0;
        grabKeyboardSoon();
    }
    QWidget::enterEvent(event);
}

void RegionSelectorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A grab asked for before the window was mapped was refused: ask again now.
    if (keyboardRetry_->isActive())
        grabKeyboardSoon();
}

void RegionSelectorWindow::hideEvent(QHideEvent* event)
{
    releaseKeyboardGrab();
    WindowRoles::setTakesKeyboard(this, false);
    QWidget::hideEvent(event);
}

void RegionSelectorWindow::grabKeyboardSoon()
{
    keyboardRetry_->stop();
    if (!isVisible() || keyboardGrabbed_)
        return;
    // The view receives the keys; the grab of its window keeps them from every other program.
    selectorView_->grabKeyboard();
    QWindow* window = windowHandle();
    keyboardGrabbed_ = window && window->setKeyboardGrabEnabled(true);
    if (!keyboardGrabbed_ && ++keyboardAttempts_ < keyboardRetryLimit)
        keyboardRetry_->start();
}

void RegionSelectorWindow::releaseKeyboardGrab()
{
    keyboardRetry_->stop();
    keyboardGrabbed_ = false;
    selectorView_->releaseKeyboard();
    if (QWindow* window = windowHandle())
        window->setKeyboardGrabEnabled(false);
}

void RegionSelectorWindow::report(const SelectionResult& result)
{
    QPointer<RegionSelectorWindow> self(this);
    if (onComplete)
        onComplete(result);
    if (self)
        hide();
}

QList<WindowEntry> RegionSelectorWindow::collectWindowFrames(const QScreen* screen)
{
    if (!screen)
        return {};
    return windowEntries(WindowListService::shared().windowsFrontToBack(), screen->geometry(),
        screen->devicePixelRatio(), QCoreApplication::applicationPid());
}

QList<WindowEntry> RegionSelectorWindow::windowEntries(
    const QList<DesktopWindowInfo>& windows, const QRect& screenGeometry, qreal scale, qint64 ownProcessId)
{
    QList<WindowEntry> entries;
    const QRectF screenRect(screenGeometry);
    for (const DesktopWindowInfo& window : windows) {
        if (!window.normalLayer)
            continue;
        const QRectF frame = toPoints(window.frame, screenGeometry, scale > 0 ? scale : 1.0);
        if (frame.width() < minimumWindowSide || frame.height() < minimumWindowSide)
            continue;
        if (window.processId == ownProcessId || window.applicationName == ownApplicationName)
            continue;
        if (!frame.intersects(screenRect))
            continue;
        entries.append({ frame.translated(-screenRect.topLeft()), window.displayName(), window.icon });
    }
    return entries;
}

QRectF RegionSelectorWindow::globalRect(const QRectF& viewRect, const QRect& screenGeometry, qreal primaryHeight)
{
    return ScreenCoordinates::fromQt(viewRect.translated(screenGeometry.topLeft()), primaryHeight);
}
