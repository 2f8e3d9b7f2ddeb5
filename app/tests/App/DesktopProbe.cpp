#include "DesktopProbe.h"

#include <QuorlinApp/Controller/HotkeyDispatcher.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdlib>

DesktopProbe::DesktopProbe(QProcessEnvironment environment)
    : environment_(std::move(environment))
{
}

std::optional<QString> DesktopProbe::xdotool(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList DesktopProbe::visibleWindows(const QStringList& selector) const
{
    const auto output = xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + selector);
    return output ? output->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QRect DesktopProbe::windowRect(const QString& window) const
{
    const auto output = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    if (!output)
        return {};
    QMap<QString, int> values;
    for (const QString& line : output->split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
        values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

bool DesktopProbe::click(const QPoint& point, int button) const
{
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                       QString::number(point.y()), QStringLiteral("click"), QString::number(button) })
        .has_value();
}

bool DesktopProbe::drag(const QPoint& from, const QPoint& to, int steps) const
{
    if (!xdotool({ QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("mousedown"), QStringLiteral("1") }))
        return false;
    for (int step = 1; step <= steps; ++step) {
        const QPoint p = from + (to - from) * step / steps;
        if (!xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) }))
            return false;
    }
    return xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }).has_value();
}

bool DesktopProbe::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool DesktopProbe::type(const QString& keys) const
{
    const bool sent = xdotool({ QStringLiteral("keydown"), keys, QStringLiteral("sleep"), QStringLiteral("0.08"),
                                  QStringLiteral("keyup"), keys })
                          .has_value();
    QTest::qWait(220);
    return sent;
}

bool DesktopProbe::warp(const QPoint& to) const
{
    return xdotool({ QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()) }).has_value();
}

bool DesktopProbe::glide(const QPoint& step, int steps, bool held) const
{
    QStringList arguments;
    if (held)
        arguments << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int i = 0; i < steps; ++i)
        arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QString::number(step.x())
                  << QString::number(step.y()) << QStringLiteral("sleep") << QStringLiteral("0.01");
    if (held)
        arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments).has_value();
}

QPoint DesktopProbe::pointer() const
{
    const auto output = xdotool({ QStringLiteral("getmouselocation"), QStringLiteral("--shell") });
    if (!output)
        return {};
    QPoint p;
    for (const QString& line : output->split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("X=")))
            p.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            p.setY(line.mid(2).toInt());
    }
    return p;
}

QImage DesktopProbe::screenshot(const QTemporaryDir& folder) const
{
    const QString file = folder.filePath(QStringLiteral("root.png"));
    QFile::remove(file);
    if (!run(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), file }))
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QRect DesktopProbe::windowNamed(const QString& namePattern) const
{
    const QStringList windows = visibleWindows({ QStringLiteral("--name"), namePattern });
    return windows.size() == 1 ? windowRect(windows.first()) : QRect();
}

QRect DesktopProbe::windowNamedOver(const QString& namePattern, const QPoint& point) const
{
    for (const QString& window : visibleWindows({ QStringLiteral("--name"), namePattern })) {
        const QRect rect = windowRect(window);
        if (rect.width() > 4 && rect.contains(point))
            return rect;
    }
    return {};
}

std::string DesktopProbe::describeWindowsNamed(const QString& namePattern) const
{
    std::string all;
    for (const QString& window : visibleWindows({ QStringLiteral("--name"), namePattern })) {
        const QRect r = windowRect(window);
        all += " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+"
            + std::to_string(r.y());
    }
    return all.empty() ? " none" : all;
}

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
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    return environment;
}

Tone::Tone(const QString& sink, int frequency)
{
    process_.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-re"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=60").arg(frequency), QStringLiteral("-af"),
            QStringLiteral("volume=0.5"), QStringLiteral("-f"), QStringLiteral("pulse"), QStringLiteral("-device"),
            sink, QStringLiteral("quorlin test tone") });
    process_.waitForStarted();
}

Tone::~Tone()
{
    process_.kill();
    process_.waitForFinished();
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

QStringList DesktopProbe::appWindows(qint64 pid) const
{
    QStringList windows;
    for (const QString& window : visibleWindows({ QStringLiteral("--pid"), QString::number(pid) })) {
        const std::optional<QString> name = xdotool({ QStringLiteral("getwindowname"), window });
        if (!name || name->trimmed() != QLatin1String("Quorlin Halo"))
            windows.append(window);
    }
    return windows;
}

std::optional<QRect> DesktopProbe::trayIcon(qint64 pid) const
{
    const QStringList trays = visibleWindows({ QStringLiteral("--class"), QStringLiteral("^trayer$") });
    for (const QString& window : appWindows(pid)) {
        const QRect icon = windowRect(window);
        for (const QString& tray : trays) {
            if (!icon.isEmpty() && windowRect(tray).contains(icon))
                return icon;
        }
    }
    return std::nullopt;
}

QSize DesktopProbe::displaySize() const
{
    const auto output = xdotool({ QStringLiteral("getdisplaygeometry") });
    if (!output)
        return {};
    const QStringList parts = output->simplified().split(u' ');
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

std::optional<QRect> DesktopProbe::otherWindow(qint64 pid, const QRect& except) const
{
    // The live tools keep a window over the whole display (pointer overlay, drawing canvas), and
    // the halo has a small window of its own that follows the pointer: never a menu.
    const QSize display = displaySize();
    for (const QString& window : appWindows(pid)) {
        const QRect rect = windowRect(window);
        if (!rect.isEmpty() && rect != except && rect.size() != display)
            return rect;
    }
    return std::nullopt;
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
    started_ = process_.waitForStarted(30000);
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
        process_.waitForFinished(30000);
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
    if (!server_.waitForStarted(30000))
        return;
    QByteArray written;
    QDeadlineTimer deadline(30000);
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
        if (!server_.waitForFinished(30000))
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
    process.start(QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^xcompmgr$") });
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

bool stopCompositor()
{
    for (const QString& window : compositorWindows()) {
        QProcess kill;
        kill.start(QStringLiteral("xkill"), { QStringLiteral("-id"), window.trimmed() });
        kill.waitForFinished(30000);
    }
    return QTest::qWaitFor([] { return !CompositingStatus::shared().isCompositingManagerRunning(); }, 30000);
}

bool startCompositor()
{
    if (CompositingStatus::shared().isCompositingManagerRunning())
        return true;
    if (!QProcess::startDetached(QStringLiteral("xcompmgr"), { QStringLiteral("-n") }))
        return false;
    return QTest::qWaitFor([] { return CompositingStatus::shared().isCompositingManagerRunning(); }, 30000);
}

QList<QImage> decodedFrames(const QString& path, const QSize& size)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
            QStringLiteral("fps=4"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
            QStringLiteral("rgb24"), QStringLiteral("-") });
    if (!process.waitForFinished(120000))
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.append(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), size.width(), size.height(),
            size.width() * 3, QImage::Format_RGB888)
                .copy());
    }
    return frames;
}
