#include "SystemSettings/SystemSettingsLink.h"

#include "Localization/AppLanguage.h"
#include "Logging/QuorlinLog.h"

#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool isKnownAnchor(const QString& anchor)
{
    for (const char* known : {SystemSettingsLink::screenCaptureAnchor, SystemSettingsLink::microphoneAnchor,
                              SystemSettingsLink::cameraAnchor, SystemSettingsLink::accessibilityAnchor}) {
        if (anchor == QLatin1String(known))
            return true;
    }
    return false;
}

QString helpFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return {};
    return QDir(cache).filePath(QStringLiteral("help"));
}

// The page in the interface language: Korean for Korean, English for every other language.
QByteArray pageContents(const QString& anchor)
{
    const QString language = currentAppLanguage() == AppLanguage::korean ? QStringLiteral("ko") : QStringLiteral("en");
    QFile resource(QStringLiteral(":/quorlin/help/%1.%2.html").arg(anchor, language));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

}  // namespace

QString SystemSettingsLink::helpPagePath(const QString& anchor)
{
    const QString folder = helpFolder();
    if (!isKnownAnchor(anchor) || folder.isEmpty())
        return {};
    return QDir(folder).filePath(anchor + QStringLiteral(".html"));
}

bool SystemSettingsLink::open(const QString& anchor)
{
    if (!isKnownAnchor(anchor)) {
        quorlinLog(QStringLiteral("Quorlin: no help page for privacy anchor=%1").arg(anchor));
        return false;
    }
    const QByteArray contents = pageContents(anchor);
    const QString path = helpPagePath(anchor);
    if (contents.isEmpty() || path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        quorlinLog(QStringLiteral("Quorlin: help page unavailable anchor=%1").arg(anchor));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        quorlinLog(QStringLiteral("Quorlin: could not write help page path=%1").arg(quorlinQuoted(path)));
        return false;
    }
    return DesktopService::shared().openUrl(QUrl::fromLocalFile(path));
}

bool SystemSettingsLink::screenRecording()
{
    return open(QString::fromLatin1(screenCaptureAnchor));
}

bool SystemSettingsLink::microphone()
{
    return open(QString::fromLatin1(microphoneAnchor));
}

bool SystemSettingsLink::camera()
{
    return open(QString::fromLatin1(cameraAnchor));
}
