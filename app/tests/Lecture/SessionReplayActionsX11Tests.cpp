// The replay window's session rows and tool bar as a user works them in one launch: bundles
// handed over and imported through the tool bar's bundle panel (twice), a crafted bundle refused
// under "Import failed" with nothing written, rows renamed and tagged through their menus, and
// two sessions merged from the menu.
#include "../App/DesktopProbe.h"

#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

#include <cstdio>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

LectureSession lecture(int day, const QString& title)
{
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, day), QTime(9, 0), QTimeZone::utc());
    session.title = title;
    session.events = { { 0.0, SessionEvent::slideChanged(0) }, { 2.0, SessionEvent::slideChanged(1) } };
    return session;
}

struct User {
    DesktopProbe& probe;
    qint64 pid = 0;

    bool keys(const QStringList& names) const
    {
        for (const QString& name : names) {
            // A real press and release, and a pause between keys as a person makes (a menu takes
            // no Return in the instant after its selection moved).
            if (!probe.xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), name }))
                return false;
            QTest::qWait(300);
        }
        return true;
    }
    bool type(const QString& text) const
    {
        return probe.xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text })
            .has_value();
    }
    // A right click on a point, then the menu's `item`-th entry (from 1) by the keyboard.
    bool menuItem(const QPoint& at, int item) const
    {
        const QStringList before = probe.appWindows(pid);
        // A synchronous move to where the pointer already is never returns: come from beside it.
        probe.xdotool({ QStringLiteral("mousemove"), QString::number(at.x() + 9), QString::number(at.y()) });
        if (!probe.click(at, 3))
            return false;
        // The keys go once the menu (a window of the application's that was not there before) is
        // on screen: on a busy machine it can take seconds to map, and keys sent earlier reach the
        // window beneath (the menu then waits, and nothing runs).
        QString menu;
        QElapsedTimer mapping;
        mapping.start();
        if (!QuorlinTest::waitUntil([&] {
                const QStringList added = windowsAdded(before, probe.appWindows(pid));
                menu = added.isEmpty() ? QString() : added.last();
                return !menu.isEmpty();
            }))
            return false;
        std::printf("[ menu     ] on screen %lld ms after the click\n", static_cast<long long>(mapping.elapsed()));
        QTest::qWait(300);
        // The pointer rests on the menu's corner, on no entry: the first Down selects the first.
        QStringList path;
        for (int i = 0; i < item; ++i)
            path.append(QStringLiteral("Down"));
        path.append(QStringLiteral("Return"));
        if (!keys(path))
            return false;
        return QuorlinTest::waitUntil([&] { return !probe.appWindows(pid).contains(menu); });
    }
};

// Where the window's parts are, from the corner the window manager reports (its title bar's
// height above the content): the sidebar's first row and the distance between rows without
// tags (below the books header), and the tool bar's bundle button while a session without audio of
// "N events · 00:0N" is loaded (the export controls follow the summary then).
constexpr int rowTop = 123;
constexpr int rowPitch = 42;
// How long a busy machine may take to store what the user did.
QPoint importButton(const QRect& frame)
{
    return QPoint(frame.left() + 633, frame.top() + 3);
}

} // namespace

TEST(SessionReplayActionsX11, BundlesRowMenusAndMergeWorkInOneLaunch)
{
    QUORLIN_REQUIRE_X11();
    AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("sessions"));
    const QString outside = home.path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"sessionStoragePath": "%1"})").arg(sessions).toUtf8()));

    // A bundle made elsewhere, and a crafted one whose second entry climbs out of the folder.
    const QString source = QDir(outside).filePath(QStringLiteral("travel.json"));
    ASSERT_TRUE(lecture(4, QStringLiteral("Travelled")).write(source));
    const QString bundle = QDir(outside).filePath(QStringLiteral("travel.quorlinsession"));
    ASSERT_FALSE(SessionBundleExporter::exportBundle(source, bundle));
    const QString slip = QDir(outside).filePath(QStringLiteral("slip.quorlinsession"));
    {
        QProcess python;
        python.start(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "    z.writestr('session.json', '{}')\n"
                               "    z.writestr('../../escaped.json', 'x')\n"),
                slip });
        ASSERT_TRUE(python.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && python.exitCode() == 0);
    }
    ASSERT_TRUE(lecture(2, QStringLiteral("Algebra")).write(QDir(sessions).filePath(QStringLiteral("a.json"))));
    ASSERT_TRUE(lecture(1, QStringLiteral("Biology")).write(QDir(sessions).filePath(QStringLiteral("b.json"))));

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(app.log());
    DesktopProbe probe(home.environment());
    User user { probe, app.processId() };

    // 1. A bundle handed to the running app is imported into the session folder and loaded.
    {
        RunningApp handOver(home.environment(), { bundle });
        ASSERT_TRUE(handOver.started());
        handOver.process().waitForFinished(applicationExitCeilingMs);
    }
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Session Replay") });
        return !windows.isEmpty();
    })) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFile::exists(QDir(sessions).filePath("travel.json")); }));
    // The launch's own capture panel comes under the tray icon within its first seconds (or stays
    // away once the replay window is up): the windows told apart below are the replay window's
    // menus, prompts and alerts, so the launch has settled before the first of them.
    ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
    const QRect frame = probe.windowRect(windows.first());
    // The sidebar's rows, newest first: travel (4 March), a (2 March), b (1 March), …
    auto row = [&](int index) { return QPoint(frame.left() + 110, frame.top() + rowTop + index * rowPitch); };

    // 2. The crafted bundle: "Import failed", nothing written anywhere.
    const QStringList before = filesUnder(home.path(QString()));
    // The alert is the window named "Quorlin" that was not there before (the capture panel has that
    // name too), and Return goes once it holds the keyboard.
    const QStringList namedBefore = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") });
    {
        RunningApp handOver(home.environment(), { slip });
        ASSERT_TRUE(handOver.started());
        handOver.process().waitForFinished(applicationExitCeilingMs);
    }
    QString alert;
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] {
            const QStringList alerts = windowsAdded(
                namedBefore, probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") }));
            const std::optional<QString> active = probe.xdotool({ QStringLiteral("getactivewindow") });
            alert = active ? active->trimmed() : QString();
            return alerts.contains(alert);
        }))
        << "no \"Import failed\" alert holding the keyboard\n"
        << qPrintable(app.log());
    ASSERT_TRUE(user.keys({ QStringLiteral("Return") }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !probe.appWindows(user.pid).contains(alert); }))
        << "the alert stays after Return";
    EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("escaped.json"))));
    QStringList after = filesUnder(home.path(QString()));
    after.removeIf([](const QString& file) { return !file.startsWith(QLatin1String("sessions/")); });
    QStringList expected = before;
    expected.removeIf([](const QString& file) { return !file.startsWith(QLatin1String("sessions/")); });
    EXPECT_EQ(after, expected);

    // 3. Rename two rows through their menus (Return stores the title).
    const struct {
        int row;
        QString file;
        QString title;
    } renames[] = { { 1, QStringLiteral("a.json"), QStringLiteral("Limits") },
        { 2, QStringLiteral("b.json"), QStringLiteral("Series") } };
    for (const auto& rename : renames) {
        ASSERT_TRUE(user.menuItem(row(rename.row), 1)) << qPrintable(app.log());
        QTest::qWait(300);
        ASSERT_TRUE(user.keys({ QStringLiteral("ctrl+a") }));
        ASSERT_TRUE(user.type(rename.title));
        ASSERT_TRUE(user.keys({ QStringLiteral("Return") }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const auto stored = LectureSession::load(QDir(sessions).filePath(rename.file));
            return stored && stored->title == rename.title;
        })) << rename.file.toStdString();
    }

    // 4. Tags through the menu's prompt (on the last row, so the rows above keep their place).
    ASSERT_TRUE(user.menuItem(row(2), 2)) << qPrintable(app.log());
    QTest::qWait(500);
    ASSERT_TRUE(user.keys({ QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(user.type(QStringLiteral("math, , Q1 ")));
    ASSERT_TRUE(user.keys({ QStringLiteral("Return") }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const auto stored = LectureSession::load(QDir(sessions).filePath(QStringLiteral("b.json")));
        return stored && stored->tags == QStringList({ QStringLiteral("math"), QStringLiteral("Q1") });
    }));

    // 5. Mark a as the merge base, then merge b after it: a new merged session appears.
    const QString loadDone = QStringLiteral("Quorlin: SessionReplayModel.load done");
    const qsizetype loadsBeforeMerge = app.log().count(loadDone);
    ASSERT_TRUE(user.menuItem(row(1), 5)) << qPrintable(app.log());
    QTest::qWait(300);
    ASSERT_TRUE(user.menuItem(row(2), 5)) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return !QDir(sessions).entryList({ QStringLiteral("*-merged.json") }, QDir::Files).isEmpty();
    })) << qPrintable(QDir(sessions).entryList().join(", "))
        << qPrintable(app.log());
    // The merged session is then loaded, and the tool bar laid out for it, in the background: the
    // bundle button is where step 6 clicks only once that is done.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app.log().count(loadDone) > loadsBeforeMerge; }))
        << qPrintable(app.log());

    // 6. The tool bar's bundle button, twice: the second import of the same bundle gets its own name.
    for (int round = 0; round < 2; ++round) {
        const QPoint button = importButton(frame);
        const qsizetype loadsBefore = app.log().count(QLatin1String("Quorlin: SessionReplayModel.load done"));
        probe.xdotool({ QStringLiteral("mousemove"), QString::number(button.x() - 9), QString::number(button.y()) });
        ASSERT_TRUE(probe.click(button, 1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Import Bundle") }).isEmpty();
        }));
        // The name goes in once the dialog has the keyboard: on a busy machine the window manager
        // gives it the focus a while after it maps, and keys typed before went to the window beneath.
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Import Bundle")); }))
            << round;
        ASSERT_TRUE(user.type(bundle));
        ASSERT_TRUE(user.keys({ QStringLiteral("Return") }));
        const auto dialogGone = [&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Import Bundle") }).isEmpty();
        };
        // Where it stays, what shows is kept for a look: the dialog with what was typed into it, or
        // a message over it titled as the dialog is.
        const bool gone = QuorlinTest::waitUntil(dialogGone);
        if (!gone)
            probe.screenshot(QTemporaryDir()).save(QStringLiteral(QUORLIN_BINARY_DIR "/bundles-dialog-stays.png"));
        ASSERT_TRUE(gone) << "the dialog stays after Return, round " << round << ":"
                          << probe.describeWindowsNamed(QStringLiteral("Import Bundle"))
                          << "; the screen is in bundles-dialog-stays.png\n"
            << qPrintable(app.log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return QDir(sessions).entryList({ QStringLiteral("travel-imported-*.json") }, QDir::Files).size()
                == round + 1;
        })) << "round " << round << ": " << qPrintable(QDir(sessions).entryList().join(", ")) << "\n"
            << qPrintable(app.log());
        // The bundle is unpacked and its session read in the background; the tool bar settles once
        // the session is shown.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().count(QLatin1String("Quorlin: SessionReplayModel.load done")) > loadsBefore;
        })) << round;
    }
}

namespace {

QStringList scratchIn(const QString& folder, const QStringList& patterns)
{
    return QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A WAV file whose header claims 2 GB of 16-bit mono samples (hours of sound), made sparse.
bool hoursOfSound(const QString& path)
{
    const qint64 bytes = qint64(2) << 30;
    const auto le = [](quint32 value, int size) {
        QByteArray out(size, '\0');
        for (int i = 0; i < size; ++i)
            out[i] = char((value >> (8 * i)) & 0xff);
        return out;
    };
    const quint32 data = quint32(bytes - 44);
    const QByteArray header = "RIFF" + le(data + 36, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4)
        + le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.resize(bytes);
}

} // namespace

// A merge of hours of sound, started from the row menus as a user does, in two launches: quit in
// the middle of it (the menu's quit path, SIGTERM) and the merge stops at once, the application
// ends within its time and nothing of the merge is left in the session folder; killed in the
// middle of it (SIGKILL, nothing can clean up), its hidden scratch file stays until the next start,
// which removes it, together with what a killed film left in the films' private folder, while a
// scratch file another process still holds stays.
TEST(SessionReplayActionsX11, AQuitOrAKillDuringAMergeLeavesNoScratchForGood)
{
    QUORLIN_REQUIRE_X11();
    AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("sessions"));
    const QString temporary = home.path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    ASSERT_TRUE(QDir().mkpath(temporary));
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"sessionStoragePath": "%1"})").arg(sessions).toUtf8()));
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);

    ASSERT_TRUE(lecture(2, QStringLiteral("Algebra")).write(QDir(sessions).filePath(QStringLiteral("a.json"))));
    LectureSession longOne = lecture(1, QStringLiteral("Biology"));
    longOne.events = { { 0.0, SessionEvent::slideChanged(0) }, { 6 * 3600.0, SessionEvent::slideChanged(1) } };
    longOne.audioFile = QStringLiteral("b.wav");
    ASSERT_TRUE(longOne.write(QDir(sessions).filePath(QStringLiteral("b.json"))));
    ASSERT_TRUE(hoursOfSound(QDir(sessions).filePath(QStringLiteral("b.wav"))));
    const QStringList sessionFiles = scratchIn(sessions, { QStringLiteral("*") });
    const QStringList mergeScratch { QStringLiteral(".quorlin-audio-*.m4a"), QStringLiteral("*merged*") };

    for (const bool kill : { false, true }) {
        SCOPED_TRACE(kill ? "killed" : "quit");
        RunningApp app(environment);
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().contains(QLatin1String("Quorlin: status item installed"));
        })) << qPrintable(app.log());
        DesktopProbe probe(environment);
        User user { probe, app.processId() };
        // The replay window opens on a session handed to the running application.
        {
            RunningApp handOver(environment, { QDir(sessions).filePath(QStringLiteral("a.json")) });
            ASSERT_TRUE(handOver.started());
            handOver.process().waitForFinished(applicationExitCeilingMs);
        }
        QStringList windows;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Session Replay") });
            return !windows.isEmpty();
        })) << qPrintable(app.log());
        ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
        const QRect frame = probe.windowRect(windows.first());
        // The rows, newest first: a (2 March), b (1 March).
        auto row = [&](int index) { return QPoint(frame.left() + 110, frame.top() + rowTop + index * rowPitch); };
        ASSERT_TRUE(user.menuItem(row(0), 5)) << qPrintable(app.log());
        QTest::qWait(300);
        ASSERT_TRUE(user.menuItem(row(1), 5)) << qPrintable(app.log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return !scratchIn(sessions, { QStringLiteral(".quorlin-audio-*.m4a") }).isEmpty();
        })) << "the merge never began: "
            << qPrintable(scratchIn(sessions, { QStringLiteral("*") }).join(", ")) << qPrintable(app.log());

        if (!kill) {
            ASSERT_TRUE(app.quit()) << qPrintable(app.log().right(3000));
            EXPECT_TRUE(app.log().contains(QLatin1String("Quorlin: replay work stopped before quit ended=yes")))
                << qPrintable(app.log().right(3000));
            EXPECT_EQ(scratchIn(sessions, mergeScratch), QStringList());
            EXPECT_EQ(scratchIn(sessions, { QStringLiteral("*") }), sessionFiles);
            continue;
        }
        ::kill(pid_t(app.processId()), SIGKILL);
        ASSERT_TRUE(app.process().waitForFinished(applicationExitCeilingMs));
        ASSERT_FALSE(scratchIn(sessions, mergeScratch).isEmpty()) << "a killed merge cannot clean up after itself";
    }

    // What killed films left in their private folder goes at the next start too, but not a file a
    // running process holds.
    const QString films = QDir(temporary).filePath(QStringLiteral("quorlin-export-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkpath(films));
    for (const QString& name : { QStringLiteral("quorlin-book-1.m4a"), QStringLiteral("quorlin-export-AbC123.mp4"),
             QStringLiteral(".quorlin-audio-XyZ789.m4a") }) {
        QFile left(QDir(films).filePath(name));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    const QString held = QDir(films).filePath(QStringLiteral("quorlin-book-held.m4a"));
    QProcess holder;
    holder.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import fcntl, sys, time\n"
                           "f = open(sys.argv[1], 'a')\n"
                           "fcntl.flock(f, fcntl.LOCK_EX)\n"
                           "print('held', flush=True)\n"
                           "time.sleep(600)\n"),
            held });
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        holder.waitForReadyRead(100);
        said += holder.readAllStandardOutput();
        return said.contains("held");
    }));

    RunningApp next(environment);
    ASSERT_TRUE(next.started());
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        return scratchIn(sessions, mergeScratch).isEmpty() && scratchIn(films, { QStringLiteral("*") }).size() == 1;
    })) << qPrintable(scratchIn(sessions, mergeScratch).join(", "))
        << " / " << qPrintable(scratchIn(films, { QStringLiteral("*") }).join(", ")) << "\n"
        << qPrintable(next.log());
    EXPECT_EQ(scratchIn(films, { QStringLiteral("*") }), QStringList { QStringLiteral("quorlin-book-held.m4a") });
    EXPECT_EQ(scratchIn(sessions, { QStringLiteral("*") }), sessionFiles) << "the sessions stay as they were";
    holder.kill();
    holder.waitForFinished();
}
