#include "App/QuorlinApp.h"

#include "App/ApplicationRelauncher.h"
#include "App/ExitDeadline.h"
#include "App/SingleInstanceChannel.h"
#include "App/TerminationSignals.h"
#include "App/AppDelegate.h"
#include "App/LiveToolPaintLog.h"
#include "Controller/HotkeyCommands.h"
#include "Drawing/DrawingDebugSession.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Design/QuorlinBrandIcon.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/HiddenWindowMemory.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <optional>

QuorlinApp::QuorlinApp(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv))
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setOrganizationName(QStringLiteral("tarnel"));
    QApplication::setApplicationVersion(BuildInformation::version());
    QApplication::setDesktopFileName(QStringLiteral("quorlin"));
    QApplication::setQuitOnLastWindowClosed(false);
    HiddenWindowMemory::watch(application_.get());
    if (LiveToolPaintLog::isRequested())
        application_->installEventFilter(new LiveToolPaintLog(application_.get()));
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

void QuorlinApp::watchSettingsWrites()
{
    // The first settings file that cannot be written is told once per run; the values stay in
    // effect until the program ends.
    QPointer<QuorlinApp> self(this);
    UserDefaults::setWriteFailureHandler([self](const QString&, SystemFailure failure) {
        QMetaObject::invokeMethod(
            qApp,
            [self, failure] {
                if (!self || self->settingsFailureShown_)
                    return;
                self->settingsFailureShown_ = true;
                TransientToast::show(L::t(QStringLiteral("설정을 저장할 수 없습니다 (%1). 변경 사항이 유지되지 않습니다."),
                                         QStringLiteral("Settings cannot be saved (%1). Changes will not be kept."),
                                         QStringLiteral("មិនអាចរក្សាទុកការកំណត់បានទេ (%1)។ ការផ្លាស់ប្ដូរនឹងមិនត្រូវបានរក្សាទុកទេ។"))
                                         .arg(PlainReasons::of(failure)),
                    HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
            },
            Qt::QueuedConnection);
    });
}

void QuorlinApp::tellRunningInstanceIsBusy()
{
    QuorlinAlert alert;
    alert.style = QuorlinAlert::Style::warning;
    alert.title = L::t(QStringLiteral("Quorlin이 이미 실행 중이지만 응답하지 않습니다"),
        QStringLiteral("Quorlin is already running but not responding"),
        QStringLiteral("Quorlin កំពុងដំណើរការរួចហើយ ប៉ុន្តែមិនឆ្លើយតបទេ"));
    alert.text = L::t(QStringLiteral("실행 중인 Quorlin이 바쁩니다. 잠시 후 다시 시도하세요."),
        QStringLiteral("The running Quorlin is busy. Try again in a moment."),
        QStringLiteral("Quorlin ដែលកំពុងដំណើរការរវល់ណាស់។ សូមព្យាយាមម្ដងទៀតបន្តិចទៀត។"));
    QuorlinModalRouter::alert(alert);
}

QuorlinAlert QuorlinApp::refusedFilesAlert(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QStringLiteral("\u201C%1\u201D").arg(QFileInfo(path).fileName()));
    QuorlinAlert alert;
    alert.style = QuorlinAlert::Style::warning;
    alert.title = L::t(QStringLiteral("파일을 열 수 없습니다"), QStringLiteral("The file cannot be opened"),
        QStringLiteral("មិនអាចបើកឯកសារបានទេ"));
    alert.text = L::t(QStringLiteral("%1: 일반 파일이 아닙니다 (폴더, 파이프 또는 장치)."),
        QStringLiteral("%1: not a regular file (a folder, a pipe or a device)."),
        QStringLiteral("%1: មិនមែនជាឯកសារធម្មតាទេ (ថត បំពង់ ឬឧបករណ៍)។"))
                     .arg(names.join(QStringLiteral(", ")));
    return alert;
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
    // After a relaunch the previous instance still holds the channel and the key grabs for a moment.
    if (const std::optional<qint64> previous = ApplicationRelauncher::previousPid(arguments)) {
        const bool ended = ApplicationRelauncher::waitForExit(*previous, ApplicationRelauncher::waitForPreviousMs);
        quorlinLog(QStringLiteral("Quorlin: relaunched after pid=%1 ended=%2").arg(*previous).arg(ended ? "yes" : "no"));
    }
    const QStringList files = filesFromArguments(arguments);
    instanceChannel_ = std::make_unique<SingleInstanceChannel>();
    switch (instanceChannel_->claim(files)) {
    case SingleInstanceChannel::Role::handedOver:
        quorlinLog(QStringLiteral("Quorlin: handed over to the running instance files=%1").arg(files.size()));
        return 0;
    case SingleInstanceChannel::Role::busy:
        quorlinLog(QStringLiteral("Quorlin: the running instance is busy, this launch ends"));
        tellRunningInstanceIsBusy();
        return 1;
    case SingleInstanceChannel::Role::runningInstance:
        break;
    }
    ApplicationRelauncher::Hooks& relaunch = ApplicationRelauncher::shared().hooks();
    relaunch.stopListening = [this] { instanceChannel_->stopListening(); };
    relaunch.resumeListening = [this] { instanceChannel_->listen(); };

    quorlinLog(QStringLiteral("Quorlin: launch version=%1 build=%2 edition=%3")
                   .arg(BuildInformation::version(), BuildInformation::buildNumber(),
                        BuildInformation::string(QString::fromLatin1(BuildInformation::editionKey))));

    watchSettingsWrites();
    delegate_ = std::make_unique<AppDelegate>();
    connect(instanceChannel_.get(), &SingleInstanceChannel::filesOpened, delegate_.get(), &AppDelegate::openFiles);
    connect(instanceChannel_.get(), &SingleInstanceChannel::filesRefused, this,
            [](const QStringList& paths) { QuorlinModalRouter::alert(refusedFilesAlert(paths)); }, Qt::QueuedConnection);
    connect(instanceChannel_.get(), &SingleInstanceChannel::reopenRequested, delegate_.get(),
            &AppDelegate::applicationShouldHandleReopen);
    // From the moment the application is about to end, the process has a bounded time to go.
    connect(application_.get(), &QCoreApplication::aboutToQuit, this,
            [] { ExitDeadline::arm(ExitDeadline::wholeQuit, 0); });
    connect(application_.get(), &QCoreApplication::aboutToQuit, delegate_.get(),
            &AppDelegate::applicationWillTerminate);
    // The session ending, Ctrl+C or a closed terminal quit as the menu's Quit does.
    terminationSignals_ = std::make_unique<TerminationSignals>();
    connect(terminationSignals_.get(), &TerminationSignals::received, this, [this](int signalNumber) {
        quorlinLog(QStringLiteral("Quorlin: quit requested signal=%1").arg(TerminationSignals::name(signalNumber)));
        if (delegate_)
            emit delegate_->quitRequested();
        QCoreApplication::quit();
    });
    delegate_->applicationDidFinishLaunching();
    if (!files.isEmpty())
        delegate_->openFiles(files);
    if (DrawingDebugSession::isRequested())
        debugDrawing_ = std::make_unique<DrawingDebugSession>();

    const int code = application_->exec();
    // What is left joins worker threads, and one may be stuck in the kernel: the process ends
    // within a few seconds all the same (main() disarms this once everything is torn down).
    ExitDeadline::arm(ExitDeadline::afterEventLoop, code);
    terminationSignals_.reset();
    debugDrawing_.reset();
    ApplicationRelauncher::shared().resetHooks();
    delegate_.reset();
    instanceChannel_.reset();
    UserDefaults::setWriteFailureHandler(nullptr);
    quorlinLog(QStringLiteral("Quorlin: terminated"));
    ExitDeadline::arm(ExitDeadline::afterTeardown, code);
    return code;
}
