#include "StatusItem/TrayStatusHandle.h"

#include "StatusItem/TrayLogoIcon.h"

#include <QuorlinPlatform/Windows/IconWindowPainter.h>
#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QApplication>
#include <QIconEngine>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

constexpr int redrawDelayMs = 150;

// Draws whatever icon `shown` holds when asked: Qt keeps this one icon while the pictures change
// under it, so that Qt's own paintings of the window show the latest one.
class ShownIconEngine : public QIconEngine {
public:
    explicit ShownIconEngine(std::shared_ptr<QIcon> shown)
        : shown_(std::move(shown))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        shown_->paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return shown_->pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return shown_->pixmap(size, scale, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return shown_->availableSizes(mode, state);
    }

    QIconEngine* clone() const override { return new ShownIconEngine(shown_); }
    QString key() const override { return QStringLiteral("quorlin-shown"); }

private:
    std::shared_ptr<QIcon> shown_;
};

} // namespace

TrayStatusHandle::TrayStatusHandle(std::shared_ptr<LogoTiming> logoTiming, QObject* parent)
    : StatusHandle(parent)
    , icon_(std::make_unique<QSystemTrayIcon>())
    , logoTiming_(std::move(logoTiming))
{
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            emit leftClicked();
            break;
        case QSystemTrayIcon::Context:
            emit rightClicked();
            break;
        default:
            break;
        }
    });
}

TrayStatusHandle::~TrayStatusHandle()
{
    logo_.reset();
    forgetLogoWindow();
}

void TrayStatusHandle::show()
{
    icon_->show();
}

void TrayStatusHandle::remove()
{
    // Our picture of the window goes before the window does.
    forgetLogoWindow();
    icon_->hide();
}

bool TrayStatusHandle::isAttached() const
{
    return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

QRect TrayStatusHandle::anchorRect() const
{
    // Qt measures the embedded icon inside the tray; the display server knows where it really is.
    // The icon's window is the tray icon's own private top-level widget.
    if (icon_->isVisible()) {
        if (QWidget* window = iconWindow()) {
            if (const auto frame = WindowFrameService::shared().globalFrame(window->windowHandle()))
                return *frame;
        }
    }
    return icon_->geometry();
}

QWidget* TrayStatusHandle::iconWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // A tray icon gone before (the handle built again) may leave its window behind for a moment,
    // hidden: the shown one is ours.
    QWidget* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0)
            continue;
        if (widget->isVisible())
            return widget;
        hidden = hidden ? hidden : widget;
    }
    return hidden;
}

void TrayStatusHandle::setIcon(const QIcon& icon)
{
    logo_.reset();
    forgetLogoWindow();
    icon_->setIcon(icon);
    // An XEmbed tray (measured with trayer) shows a changed icon only once the icon window draws
    // again: without a second drawing the tray keeps the symbol before (red while paused, orange
    // after resuming). The icon is drawn again a moment after the first drawing went out: on a
    // busy machine that drawing comes late, and a second one due by the clock from here merged
    // with it. Without an icon window of ours (a StatusNotifierItem host), by the clock.
    QWidget* window = iconWindow();
    if (!window) {
        drawAgainSoon();
        return;
    }
    if (watchedWindow_ != window) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        window->installEventFilter(this);
    }
    awaitingDrawing_ = true;
}

bool TrayStatusHandle::eventFilter(QObject* watched, QEvent* event)
{
    // Shown again (mapped, uncovered, the tray laid out anew): Qt would show what it painted last,
    // an older picture than the ones put past it. It paints the latest one instead.
    if (watched == logoNativeWindow_ && event->type() == QEvent::Expose && logoWindow_)
        logoWindow_->update();
    if (watched == watchedWindow_ && event->type() == QEvent::Paint && std::exchange(awaitingDrawing_, false))
        drawAgainSoon();
    return StatusHandle::eventFilter(watched, event);
}

void TrayStatusHandle::drawAgainSoon()
{
    // The icon current then: a later change is not undone by an earlier one's second drawing.
    QSystemTrayIcon* tray = icon_.get();
    QTimer::singleShot(redrawDelayMs, tray, [tray] { tray->setIcon(tray->icon()); });
}

void TrayStatusHandle::showLogo()
{
    if (logo_)
        return;
    logo_ = std::make_unique<TrayLogoIcon>(logoTiming_);
    logoShown_ = std::make_shared<QIcon>(logo_->icon());
    icon_->setIcon(QIcon(new ShownIconEngine(logoShown_)));
    connect(logo_.get(), &TrayLogoIcon::iconChanged, this, &TrayStatusHandle::showLogoIcon);
    logo_->start();
}

void TrayStatusHandle::showLogoIcon(const QIcon& icon)
{
    *logoShown_ = icon;
    // Qt paints the window again (and first waits for the server) when the picture cannot go in
    // past it: no window yet, not shown, or a server that cannot take it.
    if (!putLogoPicture())
        icon_->setIcon(icon_->icon());
}

bool TrayStatusHandle::putLogoPicture()
{
    if (!logoWindow_ || !logoWindow_->isVisible()) {
        forgetLogoWindow();
        QWidget* window = iconWindow();
        if (!window || !window->isVisible() || !window->windowHandle())
            return false;
        logoWindow_ = window;
        logoNativeWindow_ = window->windowHandle();
        logoNativeWindow_->installEventFilter(this);
    }
    QWidget* window = logoWindow_;
    const WId id = window->internalWinId();
    if (!window->isVisible() || !id)
        return false;
    if (!logoPainter_ || logoWindowId_ != id) {
        logoPainter_ = IconWindowPainter::create(id);
        logoWindowId_ = id;
    }
    if (!logoPainter_->isAvailable())
        return false;
    const QSize pixels = (QSizeF(window->size()) * window->devicePixelRatioF()).toSize();
    if (pixels.isEmpty())
        return false;
    logo_->setTrayPixels(pixels);
    return logoPainter_->put(logo_->picture(pixels));
}

void TrayStatusHandle::forgetLogoWindow()
{
    if (logoNativeWindow_)
        logoNativeWindow_->removeEventFilter(this);
    logoNativeWindow_ = nullptr;
    logoWindow_ = nullptr;
    logoWindowId_ = 0;
    logoPainter_.reset();
}

void TrayStatusHandle::setToolTip(const QString& text)
{
    icon_->setToolTip(text);
}
