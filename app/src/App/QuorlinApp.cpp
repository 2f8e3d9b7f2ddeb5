#include "App/QuorlinApp.h"

#include "App/SingleInstanceChannel.h"
#include "StatusItem/StatusItemController.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QApplication>
#include <QFileInfo>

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

void QuorlinApp::openFiles(const QStringList& files)
{
    for (const QString& file : files)
        quorlinLog(QStringLiteral("Quorlin: open file requested path=%1").arg(file));
}

void QuorlinApp::reopen()
{
    quorlinLog(QStringLiteral("Quorlin: reopen requested"));
}

int QuorlinApp::run()
{
    const QStringList files = filesFromArguments(QCoreApplication::arguments());
    instanceChannel_ = std::make_unique<SingleInstanceChannel>();
    if (instanceChannel_->forwardToRunningInstance(files)) {
        quorlinLog(QStringLiteral("Quorlin: handed over to the running instance files=%1").arg(files.size()));
        return 0;
    }
    instanceChannel_->listen();
    connect(instanceChannel_.get(), &SingleInstanceChannel::filesOpened, this, &QuorlinApp::openFiles);
    connect(instanceChannel_.get(), &SingleInstanceChannel::reopenRequested, this, &QuorlinApp::reopen);

    quorlinLog(QStringLiteral("Quorlin: launch version=%1 build=%2 edition=%3")
                   .arg(BuildInformation::version(), BuildInformation::buildNumber(),
                        BuildInformation::string(QString::fromLatin1(BuildInformation::editionKey))));

    StatusItemController::Actions actions;
    actions.quit = [] {
        quorlinLog(QStringLiteral("Quorlin: quit requested"));
        QApplication::quit();
    };
    actions.openPreferences = [] { quorlinLog(QStringLiteral("Quorlin: preferences requested")); };
    actions.checkForUpdates = [] { quorlinLog(QStringLiteral("Quorlin: update check requested")); };
    actions.toggleCapturePanel = [](const QRect&) { quorlinLog(QStringLiteral("Quorlin: capture panel toggle")); };
    statusItem_ = std::make_unique<StatusItemController>(actions);
    statusItem_->setupMenuBar();
    statusItem_->startStatusItemWatchdog();
    if (!files.isEmpty())
        openFiles(files);

    const int code = application_->exec();
    statusItem_.reset();
    instanceChannel_.reset();
    quorlinLog(QStringLiteral("Quorlin: terminated"));
    return code;
}
