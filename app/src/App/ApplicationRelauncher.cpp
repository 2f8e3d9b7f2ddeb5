#include "App/ApplicationRelauncher.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // An ended process whose parent has not collected it yet still answers kill(); its state in
    // /proc says it is a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.read(4096);
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return true;
    const char state = text.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace

ApplicationRelauncher& ApplicationRelauncher::shared()
{
    static ApplicationRelauncher relauncher;
    return relauncher;
}

QStringList ApplicationRelauncher::arguments(qint64 previousPid)
{
    return { QString::fromLatin1(relaunchAfterOption), QString::number(previousPid) };
}

std::optional<qint64> ApplicationRelauncher::previousPid(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf(QString::fromLatin1(relaunchAfterOption));
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = arguments.at(index + 1).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

bool ApplicationRelauncher::waitForExit(qint64 pid, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (processRuns(pid)) {
        if (elapsed.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool ApplicationRelauncher::relaunch()
{
    if (hooks_.stopListening)
        hooks_.stopListening();
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList args = arguments(QCoreApplication::applicationPid());
    QString error;
    bool started = false;
    if (hooks_.start) {
        started = hooks_.start(program, args, &error);
    } else {
        QProcess process;
        process.setProgram(program);
        process.setArguments(args);
        started = process.startDetached();
        if (!started)
            error = process.errorString();
    }
    if (!started) {
        quorlinLog(QStringLiteral("Quorlin relaunch failed: %1").arg(error));
        if (hooks_.resumeListening)
            hooks_.resumeListening();
        return false;
    }
    const std::function<void()> quit = hooks_.quit;
    QTimer::singleShot(quitDelayMs, qApp, [quit] {
        if (quit)
            quit();
        else
            QCoreApplication::quit();
    });
    return true;
}
