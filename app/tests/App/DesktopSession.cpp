// The end-to-end tests' desktop around the probe: the application launched in a home of its own,
// a private X server, the compositor, tones on a sink, decoded films and the pixel comparisons.
#include "DesktopProbe.h"

#include <QuorlinApp/Controller/HotkeyDispatcher.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

bool centredNear(const QRect& rect, const QPoint& point, int tolerance)
{
    return !rect.isEmpty() && std::abs(rect.center().x() - point.x()) <= tolerance
        && std::abs(rect.center().y() - point.y()) <= tolerance;
}

AppHome::AppHome()
{
    if (!dir_.isValid() || !QDir().mkpath(captures()) || !QDir().mkpath(config() + QStringLiteral("/tarnel")))
        return;
    QFile userDirs(config() + QStringLiteral("/user-dirs.dirs"));
    valid_ = userDirs.open(QIODevice::WriteOnly)
        && userDirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(captures()).toUtf8()) > 0;
}

bool AppHome::writeSettings(const QByteArray& json) const
{
    QFile settings(config() + QStringLiteral("/tarnel/quorlin.json"));
    return settings.open(QIODevice::WriteOnly) && settings.write(json) == json.size();
}

QProcessEnvironment AppHome::environment() const
{
    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
    // The application's own data (the notes of recordings under way) stays in this home too.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    return environment;
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

int pointsChangedAlong(const QImage& before, const QImage& after, const QPoint& from, const QPoint& to, int first,
    int last, int divisions)
{
    int changed = 0;
    for (int step = first; step <= last; ++step) {
        const QPoint p = from + (to - from) * step / divisions;
        bool found = false;
        for (int dy = -3; dy <= 3 && !found; ++dy)
            found = before.pixel(p.x(), p.y() + dy) != after.pixel(p.x(), p.y() + dy);
        changed += found ? 1 : 0;
    }
    return changed;
}


QProcessEnvironment RunningApp::defaultEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QUORLIN_PLATFORM"));
    return environment;
}

QString RunningApp::binaryPath()
{
    return QStringLiteral(QUORLIN_BINARY_DIR "/bin/quorlin");
}

RunningApp::RunningApp(QProcessEnvironment environment, const QStringList& arguments)
{
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardError,
        [this] { log_ += QString::fromUtf8(process_.readAllStandardError()); });
    process_.start(binaryPath(), arguments);
    started_ = process_.waitForStarted(QuorlinTest::loadedMachineCeilingMs);
}

bool RunningApp::quit()
{
    if (process_.state() == QProcess::NotRunning)
        return true;
    process_.terminate();
    return process_.waitForFinished(applicationExitCeilingMs);
}

RunningApp::~RunningApp()
{
    // The instance is gone before the next case starts: it holds the tray, the single-instance
    // channel, key and pointer grabs and sound streams that the next instance needs. A sanitized
    // build quitting on a busy machine spends up to a minute in its leak check; one killed before
    // that ends would also hide what the check finds.
    if (process_.state() != QProcess::NotRunning && !quit()) {
        ADD_FAILURE() << "the application did not end within " << applicationExitCeilingMs / 1000
                      << " s of being asked to quit; its log ends:\n"
                      << qPrintable(log_.right(3000));
        process_.kill();
        process_.waitForFinished(QuorlinTest::loadedMachineCeilingMs);
    }
    // What the sanitizers found in the application, its leak check at exit included, fails the case
    // that ran it, with the report's stacks.
    log_ += QString::fromUtf8(process_.readAllStandardError());
    static const QRegularExpression report(
        QStringLiteral("^(==\\d+==ERROR: |SUMMARY: \\w+Sanitizer|.*: runtime error: )"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = report.match(log_);
    if (found.hasMatch())
        ADD_FAILURE() << "the application's sanitizers reported:\n"
                      << qPrintable(log_.mid(found.capturedStart()).left(12000));
}

namespace {

// When the process started, in clock ticks after boot (field 22 of /proc/<pid>/stat).
std::optional<qulonglong> startTicks(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses; the fields after it do not.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Fields from the third on; the start time is the 22nd.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields[19].toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

} // namespace

bool runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool xdotool(const QStringList& arguments)
{
    return runProgram(QStringLiteral("xdotool"), arguments);
}

QStringList runningInstances(const QString& binaryPath)
{
    const QString binary = QFileInfo(binaryPath).canonicalFilePath();
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    // Instances older than this test process belong to someone else: a person, or a test that an
    // earlier run stopped at its time limit.
    const std::optional<qulonglong> testStarted = startTicks(QString::number(QCoreApplication::applicationPid()));
    QStringList pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric || QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() != binary)
            continue;
        // Only instances on this test's X server: other runs (and people) may use the same binary on
        // their own displays meanwhile.
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && !environ.readAll().split('\0').contains(display))
            continue;
        const std::optional<qulonglong> started = startTicks(entry);
        if (testStarted && started && *started < *testStarted)
            continue;
        pids.append(entry);
    }
    return pids;
}

PrivateXServer::PrivateXServer()
{
    // The server takes the first free display number itself and writes it once it accepts
    // connections: two test processes starting servers at the same moment (end-to-end groups run
    // side by side) never end up on one server, as a number picked by looking for a free one could.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset") });
    if (!server_.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
        return;
    QByteArray written;
    QDeadlineTimer deadline(QuorlinTest::loadedMachineCeilingMs);
    while (!written.contains('\n') && server_.state() == QProcess::Running && !deadline.hasExpired()) {
        server_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        written += server_.readAllStandardOutput();
    }
    bool numeric = false;
    const int number = written.trimmed().toInt(&numeric);
    if (numeric && server_.state() == QProcess::Running)
        display_ = QStringLiteral(":%1").arg(number);
    else
        server_.kill();
}

PrivateXServer::~PrivateXServer()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
            server_.kill();
    }
}

bool PrivateXServer::isRunning() const
{
    return server_.state() == QProcess::Running && !display_.isEmpty();
}

QProcessEnvironment PrivateXServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QUORLIN_PLATFORM"));
    return environment;
}

void pauseAsAPersonDoes()
{
    QTest::qWait(int(HotkeyDispatcher::repeatWindow * 1000) + 400);
}

namespace {

QStringList compositorWindows()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^xcompmgr$") });
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

bool stopCompositor()
{
    for (const QString& window : compositorWindows()) {
        QProcess kill;
        kill.start(QStringLiteral("xkill"), { QStringLiteral("-id"), window.trimmed() });
        kill.waitForFinished(QuorlinTest::loadedMachineCeilingMs);
    }
    return QuorlinTest::waitUntil([] { return !CompositingStatus::shared().isCompositingManagerRunning(); });
}

bool startCompositor()
{
    if (CompositingStatus::shared().isCompositingManagerRunning())
        return true;
    if (!QProcess::startDetached(QStringLiteral("xcompmgr"), { QStringLiteral("-n") }))
        return false;
    return QuorlinTest::waitUntil([] { return CompositingStatus::shared().isCompositingManagerRunning(); });
}

QList<QImage> decodedFrames(const QString& path, const QSize& size)
{
    // Into a file, read at once: the hundred megabytes of a few seconds of video, read from the pipe
    // piece by piece, took the test process longer than ffmpeg took to decode them.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString raw = folder.filePath(QStringLiteral("frames.rgb"));
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
            QStringLiteral("fps=4"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
            QStringLiteral("rgb24"), QStringLiteral("-y"), raw });
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    // The frames are read-only pictures over one mapping of the file, which lives as long as the
    // last of them (also after the folder is gone). Read into memory and copied frame by frame,
    // the same pixels cost the test process two passes over hundreds of megabytes and as many
    // freshly mapped, zeroed pages.
    auto file = std::make_shared<QFile>(raw);
    if (!file->open(QIODevice::ReadOnly) || file->size() <= 0)
        return {};
    const qsizetype length = qsizetype(file->size());
    const uchar* mapped = file->map(0, length);
    if (!mapped)
        return {};
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; frameBytes > 0 && at + frameBytes <= length; at += frameBytes) {
        frames.append(QImage(
            mapped + at, size.width(), size.height(), size.width() * 3, QImage::Format_RGB888,
            [](void* holder) { delete static_cast<std::shared_ptr<QFile>*>(holder); },
            new std::shared_ptr<QFile>(file)));
    }
    return frames;
}

std::optional<QStringList> settledWindows(const std::function<QStringList()>& look)
{
    QStringList before = look();
    const bool settled = QuorlinTest::waitUntil([&] {
        QTest::qWait(1500);
        const QStringList now = look();
        return std::exchange(before, now) == now;
    });
    return settled ? std::optional<QStringList>(before) : std::nullopt;
}

QString lastLogValue(const QString& log, const QString& prefix)
{
    const qsizetype at = log.lastIndexOf(prefix);
    return at < 0 ? QString() : log.mid(at + prefix.size()).section(QLatin1Char('\n'), 0, 0);
}

bool waitUntilLaunchSettled(const QString& log)
{
    return QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: ready check panel=")); });
}

QStringList windowsAdded(const QStringList& before, const QStringList& now)
{
    QStringList added;
    for (const QString& window : now) {
        if (!before.contains(window))
            added.append(window);
    }
    return added;
}
