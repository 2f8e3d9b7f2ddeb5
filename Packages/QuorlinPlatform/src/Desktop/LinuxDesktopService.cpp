#include "Desktop/LinuxDesktopService.h"

#include "Desktop/HomeTrash.h"
#include "Desktop/WebAddressOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

bool LinuxDesktopService::openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

void LinuxDesktopService::openWebAddress(const QUrl& url, std::function<void(bool opened)> done)
{
    WebAddressOpener::open(url, std::move(done));
}

bool LinuxDesktopService::revealInFolder(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool LinuxDesktopService::moveToTrash(const QString& filePath)
{
    return HomeTrash().moveToTrash(filePath).has_value();
}
