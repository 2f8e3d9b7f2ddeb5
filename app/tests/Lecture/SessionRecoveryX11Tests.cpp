// A lecture is never lost: the application is killed (kill -9) in the middle of a recorded
// session, and the next launch saves the session, with its pages, ink and audio, into the
// session folder where the replay window lists it.
#include "../App/DesktopProbe.h"

#include "DeckFixtures.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include <X11TestInput.h>

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Export/SessionVideoExporter.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionJournal.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>
#include <QuorlinLectureKit/Sessions/SessionSplitter.h>
#include <QuorlinPlatform/Media/MediaFileLength.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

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

QString cachedFile(const QString& cacheFolder, const QString& pattern)
{
    const QDir folder(cacheFolder + QStringLiteral("/quorlin/session-audio"));
    const QStringList files = folder.entryList({ pattern }, QDir::Files);
    return files.size() == 1 ? folder.filePath(files.first()) : QString();
}

// The running session as its journal has it so far.
std::optional<LectureSession> journaledSession(const QString& cacheFolder)
{
    const QString journal = cachedFile(cacheFolder, QStringLiteral("*.journal"));
    if (journal.isEmpty())
        return std::nullopt;
    const std::optional<SessionJournal::Contents> contents = SessionJournal::read(journal);
    return contents ? std::optional(contents->session) : std::nullopt;
}

// The film of a session as the replay window makes it: its replay model, a small picture.
std::optional<double> filmedLength(const QString& sessionJSON, const QString& film)
{
    SessionReplayModel model(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
    model.load(QUrl::fromLocalFile(sessionJSON));
    if (!QuorlinTest::waitUntil([&] { return model.session().has_value() && model.deckLoaded(); }))
        return std::nullopt;
    SessionVideoExporter exporter(model);
    SessionVideoExporter::Config config;
    config.width = 320;
    config.height = 180;
    config.fps = 10;
    config.bitrate = 500000;
    QEventLoop loop;
    bool finished = false;
    bool failed = false;
    exporter.exportTo(film, config, [&](std::optional<SessionVideoExporter::ExportError> error) {
        failed = error.has_value();
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return failed ? std::nullopt : probedDuration(film);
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

// Killed some seconds after the last thing drawn while the microphone went on: the recovered
// session ends where its recording ends, not at its last event, and every reader of its length
// agrees: the library's list, the replay's clock, the film, a merge's audio and a split's parts.
// It has the deck's thumbnail, as a session stopped normally has.
TEST(SessionRecoveryX11, ARecoveredSessionIsAsLongAsWhatWasRecordedEverywhere)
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
    ASSERT_TRUE(home.writeSettings(
        QStringLiteral(R"({"sessionStoragePath": "%1", "autoRecordSession": true})").arg(sessions).toUtf8()));
    const QString pdf = home.path(QStringLiteral("Week 4.pdf"));
    const QColor firstPage(40, 160, 90);
    QList<DeckFixtures::Page> pages;
    for (const QColor& fill : { firstPage, QColor(200, 230, 250) })
        pages.append({ QSizeF(1024, 768), 0, fill, {} });
    ASSERT_TRUE(DeckFixtures::writeFile(pdf, DeckFixtures::pdf(pages)));
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);

    // Seconds the microphone records after the last event before the kill.
    constexpr double afterLastEvent = 6.0;
    double lastEvent = 0;
    {
        RunningApp app(environment, { pdf });
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().contains(QStringLiteral("Quorlin: session recording started audio=yes"));
        })) << qPrintable(app.log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app.log().contains(QStringLiteral("pageCount=2 mode=draw")); }))
            << qPrintable(app.log());

        ASSERT_TRUE(probe.drag(QPoint(640, 420), QPoint(1000, 560), 16));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const std::optional<LectureSession> journaled = journaledSession(cache);
            return journaled && !journaled->events.isEmpty()
                && journaled->events.last().event.kind == SessionEvent::Kind::drawingAdded;
        })) << "the stroke did not reach the journal\n"
            << journalText(cache).constData();
        lastEvent = journaledSession(cache)->events.last().elapsedSeconds;
        // The lecture goes on in words only, until that much more audio is on disk.
        const QString cachedAudio = cachedFile(cache, QStringLiteral("*.m4a"));
        ASSERT_FALSE(cachedAudio.isEmpty());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const std::optional<double> recorded = MediaFileLength::read(cachedAudio);
            return recorded && *recorded >= lastEvent + afterLastEvent;
        })) << MediaFileLength::read(cachedAudio).value_or(-1);
        EXPECT_EQ(journaledSession(cache)->events.last().elapsedSeconds, lastEvent) << "nothing else happened";

        ASSERT_EQ(::kill(pid_t(app.processId()), SIGKILL), 0);
        ASSERT_TRUE(app.process().waitForFinished(QuorlinTest::loadedMachineCeilingMs));
    }

    RunningApp again(environment);
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return again.log().contains(QStringLiteral("Quorlin: session recovered path="));
    })) << qPrintable(again.log());
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("Quorlin: session recovered path=(\\S+\\.json)")).match(again.log());
    ASSERT_TRUE(match.hasMatch());
    const QString json = match.captured(1);
    ASSERT_TRUE(again.quit()) << qPrintable(again.log());

    const std::optional<LectureSession> session = LectureSession::load(json);
    ASSERT_TRUE(session);
    ASSERT_NEAR(session->events.last().elapsedSeconds, lastEvent, 1e-9);
    const std::optional<QString> audio = session->audioPath(json, true);
    ASSERT_TRUE(audio);
    const std::optional<double> audioSeconds = probedDuration(*audio);
    ASSERT_TRUE(audioSeconds);
    // The recording's own end: its audio, begun at its offset, outlasts the last event.
    const double recorded = session->audioStartOffset.value_or(0) + *audioSeconds;
    ASSERT_GE(recorded, lastEvent + afterLastEvent - 0.5);
    EXPECT_NEAR(session->duration(), recorded, 0.25);
    const double length = session->duration();

    // The thumbnail is the deck's first page, as after a stop.
    const QList<SessionLibrary::Entry> listed = SessionLibrary::scan(QUrl::fromLocalFile(sessions));
    ASSERT_EQ(listed.size(), 1);
    ASSERT_TRUE(listed.first().thumbnailURL) << "the recovered session has no thumbnail";
    const QImage thumbnail(listed.first().thumbnailURL->toLocalFile());
    ASSERT_EQ(thumbnail.size(), QSize(240, 135));
    const QColor middle = thumbnail.pixelColor(120, 67);
    EXPECT_LE(std::abs(middle.green() - firstPage.green()), 24) << qPrintable(middle.name());

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const std::optional<double> film = filmedLength(json, work.filePath(QStringLiteral("lecture.mp4")));

    SessionReplayModel replay(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
    replay.load(QUrl::fromLocalFile(json));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.session().has_value(); }));

    // A merge of the session with itself: the first copy's whole audio, then the second.
    const SessionMergeResult merged = SessionMerger::mergeNow(json, json);
    ASSERT_FALSE(merged.error) << qPrintable(merged.error->localizedDescription());
    const std::optional<LectureSession> mergedSession = LectureSession::load(*merged.sessionJSONPath);
    ASSERT_TRUE(mergedSession && mergedSession->audioPath(*merged.sessionJSONPath, true));
    const std::optional<double> mergedAudio = probedDuration(*mergedSession->audioPath(*merged.sessionJSONPath, true));

    // A cut in the stretch after the last event, where only the audio runs.
    const double cut = lastEvent + (length - lastEvent) / 2;
    const SessionSplitResult split = SessionSplitter::splitNow(json, cut);
    ASSERT_FALSE(split.error) << qPrintable(split.error->localizedDescription());
    const std::optional<LectureSession> part1 = LectureSession::load(split.parts->first);
    const std::optional<LectureSession> part2 = LectureSession::load(split.parts->second);
    ASSERT_TRUE(part1 && part2);
    const std::optional<QString> part1Audio = part1->audioPath(split.parts->first, true);
    ASSERT_TRUE(part1Audio);

    const struct {
        const char* reader;
        std::optional<double> measured;
        double expected;
        double tolerance;
    } readers[] = {
        { "library", listed.first().duration, length, 1e-6 },
        { "replay", replay.duration(), length, 1e-6 },
        { "film", film, length, 0.25 },
        { "merged session", mergedSession->duration(), 2 * length, 1e-6 },
        { "merged audio", mergedAudio, length + *audioSeconds, 0.25 },
        { "split part 1", part1->duration(), cut, 1e-6 },
        { "split part 1 audio", probedDuration(*part1Audio), cut, 0.25 },
        { "split part 2", part2->duration(), length - cut, 1e-6 },
    };
    for (const auto& r : readers) {
        ASSERT_TRUE(r.measured.has_value()) << r.reader;
        EXPECT_NEAR(*r.measured, r.expected, r.tolerance) << r.reader;
    }
    // The list's line shows whole seconds of that length.
    EXPECT_TRUE(listed.first().subtitle().endsWith(
        QStringLiteral("%1:%2").arg(int(length) / 60, 2, 10, QLatin1Char('0')).arg(int(length) % 60, 2, 10, QLatin1Char('0'))))
        << qPrintable(listed.first().subtitle());
}
