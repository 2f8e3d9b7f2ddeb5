#include "Desktop/WebAddressOpener.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int decidingPollMs = 50;
constexpr int collectingPollMs = 1000;

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The program's path: a name is looked up on PATH, a path is taken as it is when it can be run.
QString executablePath(const QString& program)
{
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// Starts the program with the address as its one argument, in a session of its own (a signal to
// our process group leaves the browser alone), reading nothing and writing nowhere; 0 when it
// could not be started.
pid_t spawnOpener(const QString& path, const QString& name, const QString& address)
{
    QByteArray file = QFile::encodeName(path);
    QByteArray first = QFile::encodeName(name);
    QByteArray argument = address.toUtf8();
    char* arguments[] = { first.data(), argument.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // What we block or ignore is not the browser's business.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int failed = posix_spawn(&pid, file.constData(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        qInfo().noquote() << QStringLiteral("Quorlin: web address opener=%1 could not start error=%2")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(failed)));
        return 0;
    }
    return pid;
}

} // namespace

QStringList WebAddressOpener::defaultPrograms()
{
    return { QStringLiteral("xdg-open"), QStringLiteral("x-www-browser"), QStringLiteral("gnome-www-browser"),
        QStringLiteral("sensible-browser") };
}

WebAddressOpener::WebAddressOpener()
{
    connect(&pollTimer_, &QTimer::timeout, this, &WebAddressOpener::poll);
}

WebAddressOpener& WebAddressOpener::shared()
{
    // Kept to the end of the process: a browser still starting is collected, never killed.
    static auto* opener = new WebAddressOpener;
    return *opener;
}

void WebAddressOpener::open(const QUrl& url, Done done, const QStringList& programs, int verdictMs)
{
    auto attempt = std::make_shared<Attempt>();
    attempt->url = url;
    attempt->programs = programs;
    attempt->verdictMs = verdictMs;
    attempt->done = std::move(done);
    // Only a web address goes to a browser: nothing another program could take for an option or a
    // file of ours.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        finish(attempt, false);
        return;
    }
    shared().tryNext(attempt);
}

void WebAddressOpener::tryNext(const std::shared_ptr<Attempt>& attempt)
{
    const QString address = attempt->url.toString(QUrl::FullyEncoded);
    while (attempt->next < attempt->programs.size()) {
        const QString program = attempt->programs.at(attempt->next++);
        const QString path = executablePath(program);
        if (path.isEmpty())
            continue;
        const pid_t pid = spawnOpener(path, QFileInfo(program).fileName(), address);
        if (pid <= 0)
            continue;
        running_.push_back({ pid, QFileInfo(program).fileName(), nowMs(), attempt });
        pollTimer_.start(decidingPollMs);
        return;
    }
    qInfo().noquote() << QStringLiteral("Quorlin: web address not opened, no program took it url=%1").arg(address);
    finish(attempt, false);
}

void WebAddressOpener::poll()
{
    std::vector<std::shared_ptr<Attempt>> failed;
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        const pid_t ended = ::waitpid(it->pid, &status, WNOHANG);
        const QString& program = it->program;
        if (ended == 0) {
            // Still running: past the verdict, it holds the address in the foreground.
            if (it->attempt && nowMs() - it->startedMs >= it->attempt->verdictMs) {
                qInfo().noquote() << QStringLiteral("Quorlin: web address taken by opener=%1 (still running)").arg(program);
                finish(it->attempt, true);
                it->attempt.reset();
            }
            ++it;
            continue;
        }
        if (it->attempt) {
            // Collected elsewhere (ended == -1): nothing says it failed.
            const bool succeeded = ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
            if (succeeded) {
                qInfo().noquote() << QStringLiteral("Quorlin: web address taken by opener=%1").arg(program);
                finish(it->attempt, true);
            } else {
                qInfo().noquote() << QStringLiteral("Quorlin: web address opener=%1 failed status=%2")
                                         .arg(program)
                                         .arg(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                failed.push_back(it->attempt);
            }
        }
        it = running_.erase(it);
    }
    for (const auto& attempt : failed)
        tryNext(attempt);
    const bool deciding = std::any_of(running_.begin(), running_.end(), [](const Running& r) { return r.attempt; });
    if (running_.empty())
        pollTimer_.stop();
    else
        pollTimer_.setInterval(deciding ? decidingPollMs : collectingPollMs);
}

void WebAddressOpener::finish(const std::shared_ptr<Attempt>& attempt, bool opened)
{
    if (!attempt->done)
        return;
    Done done = std::move(attempt->done);
    attempt->done = nullptr;
    // Always on a later turn of the event loop, whether decided at once or by an opener's end.
    QTimer::singleShot(0, &shared(), [done = std::move(done), opened] { done(opened); });
}
