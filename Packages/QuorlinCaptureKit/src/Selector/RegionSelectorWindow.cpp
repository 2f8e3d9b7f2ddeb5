#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorView.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

constexpr qreal minimumWindowSide = 40;
const QString ownApplicationName = QStringLiteral("Quorlin");

// X pixels to Qt's global points: Qt keeps a screen's top-left corner and scales what lies inside.
QRectF toPoints(const QRect& native, const QRect& screenGeometry, qreal scale)
{
    const QPointF origin = screenGeometry.topLeft();
    const QPointF topLeft = origin + (QPointF(native.topLeft()) - origin) / scale;
    return QRectF(topLeft, QSizeF(native.size()) / scale);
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
}

RegionSelectorWindow::~RegionSelectorWindow() = default;

void RegionSelectorWindow::present()
{
    setGeometry(screenGeometry_);
    WindowStacker::shared().setLevel(this, WindowLevel::fullDisplayLive);
    WindowStacker::shared().orderFront(this);
    selectorView_->setFocus();
    const QPoint pointer = QCursor::pos();
    // Key events go to the grabbing widget: the view.
    if (screenGeometry_.contains(pointer) || !QGuiApplication::screenAt(pointer))
        selectorView_->grabKeyboard();
    selectorView_->updateHover(QPointF(pointer - screenGeometry_.topLeft()));
}

void RegionSelectorWindow::setBackgroundImage(const QImage& image)
{
    selectorView_->setBackgroundImage(image);
}

void RegionSelectorWindow::enterEvent(QEnterEvent* event)
{
    // The keyboard follows the pointer to the display it is on.
    if (isVisible())
        selectorView_->grabKeyboard();
    QWidget::enterEvent(event);
}

void RegionSelectorWindow::hideEvent(QHideEvent* event)
{
    selectorView_->releaseKeyboard();
    QWidget::hideEvent(event);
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
