#include "StatusItem/TrayStatusHandle.h"

#include "StatusItem/TrayLogoIcon.h"

#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

constexpr int redrawDelayMs = 150;

} // namespace

TrayStatusHandle::TrayStatusHandle(QObject* parent)
    : StatusHandle(parent)
    , icon_(std::make_unique<QSystemTrayIcon>())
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
}

void TrayStatusHandle::show()
{
    icon_->show();
}

void TrayStatusHandle::remove()
{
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
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

void TrayStatusHandle::setIcon(const QIcon& icon)
{
    logo_.reset();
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
    logo_ = std::make_unique<TrayLogoIcon>();
    QSystemTrayIcon* tray = icon_.get();
    connect(logo_.get(), &TrayLogoIcon::iconChanged, tray, [tray](const QIcon& icon) { tray->setIcon(icon); });
    logo_->start();
}

void TrayStatusHandle::setToolTip(const QString& text)
{
    icon_->setToolTip(text);
}
