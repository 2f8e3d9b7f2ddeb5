// A lecture is never lost: the application is killed (kill -9) in the middle of a recorded
// session, and the next launch saves the session, with its pages, ink and audio, into the
// session folder where the replay window lists it.
#include "../App/DesktopProbe.h"

#include "DeckFixtures.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include <X11TestInput.h>

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <signal.h>

namespace {

using namespace X11Test::Keycodes;

// The journal of the running session in the cache folder, read as text (empty while none).
QByteArray journalText(const QString& cacheFolder)
{
    const QDir folder(cacheFolder + QStringLiteral("/quorlin/session-audio"));
    const QStringList journals = folder.entryList({ QStringLiteral("*.journal") }, QDir::Files);
    if (journals.size() != 1)
        return {};
    QFile file(folder.filePath(journals.first()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 cachedAudioSize(const QString& cacheFolder)
{
    const QDir folder(cacheFolder + QStringLiteral("/quorlin/session-audio"));
    const QStringList audio = folder.entryList({ QStringLiteral("*.m4a") }, QDir::Files);
    return audio.size() == 1 ? QFileInfo(folder.filePath(audio.first())).size() : 0;
}

std::optional<double> probedDuration(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path });
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}

int eventsOfKind(const LectureSession& session, SessionEvent::Kind kind)
{
    int count = 0;
    for (const SessionTimedEvent& timed : session.events)
        count += timed.event.kind == kind ? 1 : 0;
    return count;
}

} // namespace

TEST(SessionRecoveryX11, ASessionKilledMidLectureIsSavedByTheNextLaunch)
{
    QUORLIN_REQUIRE_X11();
    const QString binaryPath = RunningApp::binaryPath();
    ASSERT_TRUE(QFileInfo(binaryPath).isExecutable()) << qPrintable(binaryPath);
    ASSERT_TRUE(runningInstances(binaryPath).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("Sessions"));
    const QString cache = home.path(QStringLiteral("cache"));
    ASSERT_TRUE(QDir().mkpath(sessions) && QDir().mkpath(cache));
    // Sessions record by themselves when a deck is drawn on.
    ASSERT_TRUE(home.writeSettings(
        QStringLiteral(R"({"sessionStoragePath": "%1", "autoRecordSession": true})").arg(sessions).toUtf8()));
    const QString pdf = home.path(QStringLiteral("Week 3.pdf"));
    QList<DeckFixtures::Page> pages;
    for (const QColor& fill : { QColor(250, 240, 200), QColor(200, 230, 250), QColor(220, 250, 210) })
        pages.append({ QSizeF(1024, 768), 0, fill, {} });
    ASSERT_TRUE(DeckFixtures::writeFile(pdf, DeckFixtures::pdf(pages)));
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);

    {
        RunningApp app(environment, { pdf });
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().contains(QStringLiteral("Quorlin: session recording started audio=yes"));
        })) << qPrintable(app.log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app.log().contains(QStringLiteral("pageCount=3 mode=draw")); }))
            << qPrintable(app.log());

        // The teacher writes on the first page, turns to the next and writes again.
        for (int page = 0; page < 2; ++page) {
            const QByteArray before = journalText(cache);
            ASSERT_TRUE(probe.drag(QPoint(650 + 40 * page, 420), QPoint(1100, 600 - 60 * page), 16));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                return journalText(cache).count("drawingAdded") > before.count("drawingAdded");
            })) << "the stroke did not reach the journal\n"
                << journalText(cache).constData() << qPrintable(app.log());
            if (page == 0) {
                ASSERT_TRUE(X11Test::sendKeyCombination({}, rightArrowKey));
                ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                    return journalText(cache).contains(R"("slideChanged":{"index":1})");
                })) << journalText(cache).constData();
            }
        }
        // Some seconds of the microphone (a quiet one compresses small) are in whole fragments on disk.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return cachedAudioSize(cache) > 6000; })) << cachedAudioSize(cache);

        // The process dies without a word.
        ASSERT_EQ(::kill(pid_t(app.processId()), SIGKILL), 0);
        ASSERT_TRUE(app.process().waitForFinished(QuorlinTest::loadedMachineCeilingMs));
    }
    EXPECT_TRUE(QDir(sessions).entryList({ QStringLiteral("*.json") }, QDir::Files).isEmpty())
        << "nothing was saved before the kill";

    // The next launch finds the session and saves it.
    RunningApp again(environment);
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return again.log().contains(QStringLiteral("Quorlin: session recovery found=1"));
    })) << qPrintable(again.log());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return again.log().contains(QStringLiteral("Quorlin: session recovered path="));
    })) << qPrintable(again.log());
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("Quorlin: session recovered path=(\\S+\\.json)")).match(again.log());
    ASSERT_TRUE(match.hasMatch());
    const QString json = match.captured(1);
    EXPECT_EQ(QFileInfo(json).absolutePath(), QFileInfo(sessions).absoluteFilePath());

    const std::optional<LectureSession> session = LectureSession::load(json);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->sourceName, QStringLiteral("Week 3.pdf"));
    EXPECT_EQ(eventsOfKind(*session, SessionEvent::Kind::drawingAdded), 2);
    EXPECT_EQ(eventsOfKind(*session, SessionEvent::Kind::slideChanged), 1);
    ASSERT_TRUE(session->audioFile.has_value());
    const std::optional<QString> audio = session->audioPath(json, true);
    ASSERT_TRUE(audio.has_value());
    const std::optional<double> seconds = probedDuration(*audio);
    ASSERT_TRUE(seconds.has_value()) << "the recovered audio does not play";
    EXPECT_GT(*seconds, 1.0);
    ASSERT_TRUE(session->endedAt.has_value());
    EXPECT_GE(session->startedAt.secsTo(*session->endedAt), qint64(session->duration()));

    // The journal is gone, and the replay window's list has the session with its audio.
    EXPECT_TRUE(journalText(cache).isEmpty());
    EXPECT_TRUE(
        QDir(cache + QStringLiteral("/quorlin/session-audio")).entryList({ QStringLiteral("*.journal") }).isEmpty());
    const QList<SessionLibrary::Entry> listed = SessionLibrary::scan(QUrl::fromLocalFile(sessions));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().url, QUrl::fromLocalFile(json));
    EXPECT_TRUE(listed.first().hasAudio);

    // A third launch finds nothing more to recover.
    ASSERT_TRUE(again.quit()) << qPrintable(again.log());
    RunningApp third(environment);
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return third.log().contains(QStringLiteral("Quorlin: session recovery found=0"));
    })) << qPrintable(third.log());
    EXPECT_FALSE(third.log().contains(QStringLiteral("Quorlin: session recovered")));
    EXPECT_EQ(SessionLibrary::scan(QUrl::fromLocalFile(sessions)).size(), 1);
}
