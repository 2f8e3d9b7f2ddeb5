#pragma once

#include "StatusItem/StatusHandle.h"

#include <QPointer>

#include <memory>

class QSystemTrayIcon;
class TrayLogoIcon;

// The handle as an icon in the desktop's system tray (StatusNotifierItem or XEmbed tray).
class TrayStatusHandle : public StatusHandle {
    Q_OBJECT
public:
    explicit TrayStatusHandle(QObject* parent = nullptr);
    ~TrayStatusHandle() override;

    void show() override;
    void remove() override;
    bool isAttached() const override;
    QRect anchorRect() const override;
    void setIcon(const QIcon& icon) override;
    void showLogo() override;
    void setToolTip(const QString& text) override;
    QString kind() const override { return QStringLiteral("tray"); }

protected:
    // Sees the icon window's drawings (see setIcon).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The XEmbed icon's own window, if the icon has one.
    static QWidget* iconWindow();
    void drawAgainSoon();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<TrayLogoIcon> logo_;
    // The icon window watched for the first drawing of a changed icon, and whether one is awaited.
    QPointer<QWidget> watchedWindow_;
    bool awaitingDrawing_ = false;
};
