#include "App/QuorlinApp.h"

#include "App/AppDelegate.h"
#include "App/SingleInstanceChannel.h"
#include "Drawing/DrawingDebugSession.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Design/QuorlinBrandIcon.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QuorlinApp::QuorlinApp(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv))
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setOrganizationName(QStringLiteral("tarnel"));
    QApplication::setApplicationVersion(BuildInformation::version());
    QApplication::setDesktopFileName(QStringLiteral("quorlin"));
    QApplication::setQuitOnLastWindowClosed(false);
}

QuorlinApp::~QuorlinApp() = default;

QApplication& QuorlinApp::application()
{
    return *application_;
}

QStringList QuorlinApp::filesFromArguments(const QStringList& arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        files.append(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

bool QuorlinApp::installIcons(const QString& themeFolder)
{
    const QDir theme(themeFolder);
    auto write = [&theme](const QString& folder, const QString& name, const QByteArray& data) {
        if (!theme.mkpath(folder))
            return false;
        QSaveFile file(theme.filePath(folder + QLatin1Char('/') + name));
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    };
    QFile svg(QStringLiteral(":/quorlin/icons/AppIcon.svg"));
    if (!svg.open(QIODevice::ReadOnly)
        || !write(QStringLiteral("scalable/apps"), QStringLiteral("quorlin.svg"), svg.readAll()))
        return false;
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(folder))
            return false;
        QSaveFile png(theme.filePath(folder + QStringLiteral("/quorlin.png")));
        if (!png.open(QIODevice::WriteOnly) || !QuorlinBrandIcon::image(size).save(&png, "PNG") || !png.commit())
            return false;
    }
    return true;
}

int QuorlinApp::run()
{
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype iconsAt = arguments.indexOf(QStringLiteral("--install-icons"));
    if (iconsAt > 0) {
        if (iconsAt + 1 >= arguments.size())
            return 2;
        return installIcons(arguments.at(iconsAt + 1)) ? 0 : 1;
    }
    const QStringList files = filesFromArguments(arguments);
    instanceChannel_ = std::make_unique<SingleInstanceChannel>();
    if (instanceChannel_->forwardToRunningInstance(files)) {
        quorlinLog(QStringLiteral("Quorlin: handed over to the running instance files=%1").arg(files.size()));
        return 0;
    }
    instanceChannel_->listen();

    quorlinLog(QStringLiteral("Quorlin: launch version=%1 build=%2 edition=%3")
                   .arg(BuildInformation::version(), BuildInformation::buildNumber(),
                        BuildInformation::string(QString::fromLatin1(BuildInformation::editionKey))));

    delegate_ = std::make_unique<AppDelegate>();
    connect(instanceChannel_.get(), &SingleInstanceChannel::filesOpened, delegate_.get(), &AppDelegate::openFiles);
    connect(instanceChannel_.get(), &SingleInstanceChannel::reopenRequested, delegate_.get(),
            &AppDelegate::applicationShouldHandleReopen);
    connect(application_.get(), &QCoreApplication::aboutToQuit, delegate_.get(),
            &AppDelegate::applicationWillTerminate);
    delegate_->applicationDidFinishLaunching();
    if (!files.isEmpty())
        delegate_->openFiles(files);
    if (DrawingDebugSession::isRequested())
        debugDrawing_ = std::make_unique<DrawingDebugSession>();

    const int code = application_->exec();
    debugDrawing_.reset();
    delegate_.reset();
    instanceChannel_.reset();
    quorlinLog(QStringLiteral("Quorlin: terminated"));
    return code;
}
