#pragma once

#include "StatusItem/StatusHandle.h"

#include <QPointer>
#include <QWindow>

#include <memory>

class IconWindowPainter;
class LogoTiming;
class QSystemTrayIcon;
class TrayLogoIcon;

// The handle as an icon in the desktop's system tray (StatusNotifierItem or XEmbed tray).
class TrayStatusHandle : public StatusHandle {
    Q_OBJECT
public:
    // The mascot runs on `logoTiming` (the system's when empty).
    explicit TrayStatusHandle(std::shared_ptr<LogoTiming> logoTiming = {}, QObject* parent = nullptr);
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
    // Sees the icon window's drawings (see setIcon) and its exposures (see showLogoIcon).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The XEmbed icon's own window, if the icon has one.
    static QWidget* iconWindow();
    void drawAgainSoon();
    // Shows the mascot's new icon: put into the icon's window past Qt where that can be done,
    // else painted by Qt.
    void showLogoIcon(const QIcon& icon);
    bool putLogoPicture();
    void forgetLogoWindow();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::shared_ptr<LogoTiming> logoTiming_;
    std::unique_ptr<TrayLogoIcon> logo_;
    // The icon window watched for the first drawing of a changed icon, and whether one is awaited.
    QPointer<QWidget> watchedWindow_;
    bool awaitingDrawing_ = false;
    // What Qt draws when it paints the icon's window itself (shown, resized, exposed): the
    // mascot's icon sent last. Qt holds one icon that draws this one.
    std::shared_ptr<QIcon> logoShown_;
    // The icon's window that the mascot's pictures go into, its native window, and the painter.
    QPointer<QWidget> logoWindow_;
    QPointer<QWindow> logoNativeWindow_;
    WId logoWindowId_ = 0;
    std::unique_ptr<IconWindowPainter> logoPainter_;
};
