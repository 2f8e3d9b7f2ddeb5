#include "StatusItem/TrayStatusHandle.h"

#include <QSystemTrayIcon>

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

TrayStatusHandle::~TrayStatusHandle() = default;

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
    return icon_->geometry();
}

void TrayStatusHandle::setIcon(const QIcon& icon)
{
    icon_->setIcon(icon);
}

void TrayStatusHandle::setToolTip(const QString& text)
{
    icon_->setToolTip(text);
}
