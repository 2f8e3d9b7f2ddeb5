#include "App/QuorlinApp.h"

#include "App/ApplicationRelauncher.h"
#include "App/SingleInstanceChannel.h"
#include "App/AppDelegate.h"
#include "Drawing/DrawingDebugSession.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QApplication>
#include <QFileInfo>

#include <optional>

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
        if (argument == QLatin1String(ApplicationRelauncher::relaunchAfterOption)) {
            ++i; // its value is a process id, not a file
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        files.append(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

int QuorlinApp::run()
{
    const QStringList arguments = QCoreApplication::arguments();
    // After a relaunch the previous instance still holds the channel and the key grabs for a moment.
    if (const std::optional<qint64> previous = ApplicationRelauncher::previousPid(arguments)) {
        const bool ended = ApplicationRelauncher::waitForExit(*previous, ApplicationRelauncher::waitForPreviousMs);
        quorlinLog(QStringLiteral("Quorlin: relaunched after pid=%1 ended=%2").arg(*previous).arg(ended ? "yes" : "no"));
    }
    const QStringList files = filesFromArguments(arguments);
    instanceChannel_ = std::make_unique<SingleInstanceChannel>();
    if (instanceChannel_->forwardToRunningInstance(files)) {
        quorlinLog(QStringLiteral("Quorlin: handed over to the running instance files=%1").arg(files.size()));
        return 0;
    }
    instanceChannel_->listen();
    ApplicationRelauncher::Hooks& relaunch = ApplicationRelauncher::shared().hooks();
    relaunch.stopListening = [this] { instanceChannel_->stopListening(); };
    relaunch.resumeListening = [this] { instanceChannel_->listen(); };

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
    ApplicationRelauncher::shared().resetHooks();
    delegate_.reset();
    instanceChannel_.reset();
    quorlinLog(QStringLiteral("Quorlin: terminated"));
    return code;
}
