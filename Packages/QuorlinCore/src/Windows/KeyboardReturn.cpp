#include "Windows/KeyboardReturn.h"

#include "Logging/QuorlinLog.h"
#include "Windows/WindowStacker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void KeyboardReturn::follow(QWidget* dialog, QWidget* opener, When when)
{
    if (!dialog || !opener)
        return;
    QWidget* top = opener->window();
    if (top == dialog->window())
        return;
    if (auto* existing = dialog->findChild<KeyboardReturn*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->opener_ = top;
        existing->when_ = when;
        return;
    }
    new KeyboardReturn(dialog, top, when);
}

QWidget* KeyboardReturn::openerOf(const QWidget* dialog)
{
    const auto* follower = dialog ? dialog->findChild<KeyboardReturn*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return follower ? follower->opener_.data() : nullptr;
}

KeyboardReturn::KeyboardReturn(QWidget* dialog, QWidget* opener, When when)
    : QObject(dialog)
    , dialog_(dialog)
    , opener_(opener)
    , when_(when)
{
    dialog->installEventFilter(this);
    watchNativeWindow();
}

bool KeyboardReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dialog_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
        watchNativeWindow();
    return QObject::eventFilter(watched, event);
}

// The native window tells that it leaves the screen before it is unmapped (the widget's hide
// event comes after): the keyboard is handed over while the dialog still holds it.
void KeyboardReturn::watchNativeWindow()
{
    QWindow* handle = dialog_->windowHandle();
    if (!handle || handle == watched_)
        return;
    if (watched_)
        disconnect(watched_, nullptr, this, nullptr);
    watched_ = handle;
    connect(handle, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            dialogLeaving();
    });
}

void KeyboardReturn::dialogLeaving()
{
    // A dialog closed while the user works in another program leaves the keyboard there.
    if (!watched_ || (when_ == When::hadKeyboard && QGuiApplication::focusWindow() != watched_))
        return;
    if (!opener_ || !opener_->isVisible())
        return;
    quorlinLog(QStringLiteral("Quorlin: keyboard given back to window=%1")
                   .arg(quorlinQuoted(opener_->windowTitle().isEmpty() ? opener_->objectName() : opener_->windowTitle())));
    WindowStacker::shared().activate(opener_);
}
