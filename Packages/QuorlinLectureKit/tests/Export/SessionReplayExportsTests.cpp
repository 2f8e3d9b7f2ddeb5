#include "Export/ExportFixtures.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinLectureKit/Export/SessionBookFilmExport.h>
#include <QuorlinLectureKit/Export/SessionExportSettings.h>
#include <QuorlinLectureKit/Export/SessionReplayExports.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "Sessions/SessionAudioFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace ExportFixtures;

namespace {

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

} // namespace

TEST(SessionExportSettings, StoredValuesAreClampedWhenRead)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    EXPECT_EQ(SessionExportSettings::read(defaults), SessionExportSettings {});

    const struct {
        QVariantMap stored;
        SessionExportSettings expected;
    } cases[] = {
        { { { "export.width", 2560 }, { "export.height", 1440 }, { "export.fps", 60 }, { "export.bitrateMbps", 12 } },
            { 2560, 1440, 60, 12, 1920, 1080 } },
        { { { "export.width", 1281 }, { "export.height", 7 }, { "export.fps", 0 }, { "export.bitrateMbps", 0 },
              { "annotationExport.width", 0 }, { "annotationExport.height", 100000 } },
            { 1280, 16, 1, 1, 16, 8192 } },
        { { { "export.width", 1e12 }, { "export.height", -3 }, { "export.fps", 500 }, { "export.bitrateMbps", 9e18 },
              { "annotationExport.width", QStringLiteral("wide") } },
            { 7680, 16, 120, 200, 1920, 1080 } },
    };
    for (const auto& c : cases) {
        defaults.clear();
        defaults.setValues(c.stored);
        EXPECT_EQ(SessionExportSettings::read(defaults), c.expected);
    }
    defaults.clear();
    defaults.setValues(
        { { "export.width", 2560 }, { "export.height", 1440 }, { "export.fps", 60 }, { "export.bitrateMbps", 12 } });
    EXPECT_EQ(SessionExportSettings::read(defaults).exporterConfig(),
        (SessionVideoExporter::Config { 2560, 1440, 60, 12'000'000 }));
}

TEST(SessionExportSettings, PresetsMarkOnlyAnExactSize)
{
    EXPECT_EQ(
        SessionExportSettings::selectedPreset(3840, 2160), (SessionExportSettings::ResolutionPreset { 3840, 2160 }));
    EXPECT_FALSE(SessionExportSettings::selectedPreset(1000, 1000));
    EXPECT_FALSE(SessionExportSettings::selectedPreset(1080, 1920));
}

TEST(SessionReplayExports, NamesAndProgressText)
{
    EXPECT_EQ(
        SessionReplayExports::proposedVideoFileName(QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30), QTimeZone::utc())),
        QStringLiteral("quorlin-session-2025-03-04T09-15-30Z.mp4"));
    EXPECT_EQ(SessionReplayExports::proposedAnnotationFileName(QStringLiteral("session-x.json"), 2),
        QStringLiteral("session-x-slide3.png"));
    EXPECT_EQ(SessionReplayExports::proposedAnnotationFileName(QStringLiteral("a.json.b.json"), 0),
        QStringLiteral("a.b-slide1.png"));
    EXPECT_EQ(SessionReplayExports::proposedAnnotationFileName(std::nullopt, 0),
        QStringLiteral("quorlin-annotation-slide1.png"));
    // Page 3 of a merged session's first and second decks.
    EXPECT_EQ(SessionReplayExports::proposedAnnotationFileName(QStringLiteral("session-x.json"), 2, 0),
        QStringLiteral("session-x-deck1-slide3.png"));
    EXPECT_EQ(SessionReplayExports::proposedAnnotationFileName(QStringLiteral("session-x.json"), 2, 1),
        QStringLiteral("session-x-deck2-slide3.png"));
    const struct {
        double fraction;
        const char* text;
    } cases[] = { { 0.999, "99%" }, { 1.0, "100%" }, { 0.0, "0%" }, { 0.424, "42%" } };
    for (const auto& c : cases)
        EXPECT_EQ(SessionReplayExports::progressText(c.fraction), QString::fromLatin1(c.text));
}

TEST(SessionReplayExports, AnnotationPicturesAreTransparentWhereNoInkLies)
{
    SerializedDrawnItem stroke;
    stroke.shape.kind = SerializedShape::Kind::line;
    stroke.shape.from = { 0.0, 0.5 };
    stroke.shape.to = { 1.0, 0.5 };
    stroke.color = SerializedColor(0, 0, 1, 1);
    stroke.lineWidth = 0.1;
    const QImage image = SessionReplayExports::renderAnnotations({ stroke.drawnItem() }, 64, 64);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(image.pixel(32, 4)), 0);
    EXPECT_EQ(qAlpha(image.pixel(32, 32)), 255);

    QTemporaryDir folder;
    QString error;
    const QString png = folder.filePath(QStringLiteral("ink.png"));
    ASSERT_TRUE(SessionReplayExports::writePNG(image, png, &error));
    EXPECT_EQ(qAlpha(QImage(png).pixel(32, 4)), 0);
    EXPECT_FALSE(SessionReplayExports::writePNG(image, folder.filePath(QStringLiteral("no/such/ink.png")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SessionBookFilmExport, OnlyExistingSessionsOfTheFolderAreJoinedInBookOrder)
{
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("a.json")));
    touch(folder.filePath(QStringLiteral("c.json")));
    EXPECT_EQ(SessionBookFilmExport::existingSessionPaths(folder.path(),
                  { QStringLiteral("c.json"), QStringLiteral("b.json"), QStringLiteral("a.json"),
                      QStringLiteral("../a.json") }),
        (QStringList { folder.filePath(QStringLiteral("c.json")), folder.filePath(QStringLiteral("a.json")) }));

    // Two files of which one is missing: the message, and nothing loaded.
    bool loaded = false;
    SessionBookFilmExport::Hooks hooks;
    hooks.loadModel = [&](const QString&, SessionBookFilmExport::Hooks::ModelReady) { loaded = true; };
    SessionBookFilmExport run(hooks);
    std::optional<QString> error;
    run.start(SessionBookFilmExport::existingSessionPaths(
                  folder.path(), { QStringLiteral("a.json"), QStringLiteral("gone.json") }),
        folder.filePath(QStringLiteral("book.mp4")), {}, [&](std::optional<QString> e) { error = e; });
    EXPECT_EQ(error, SessionReplayExports::notEnoughSessionsMessage());
    EXPECT_FALSE(loaded);
}

TEST(SessionBookFilmExport, RendersOnceEveryDeckHasLoadedAndLeavesNothingInTheSessionFolder)
{
    QTemporaryDir folder;
    const QStringList sources { folder.filePath(QStringLiteral("one.json")),
        folder.filePath(QStringLiteral("two.json")) };
    touch(folder.filePath(QStringLiteral("broken.m4a")));
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);

    for (const bool succeed : { true, false }) {
        QStringList loadedInOrder;
        SessionBookFilmExport::Hooks hooks;
        // A slow deck: each model is answered only when its deck has loaded, some time later.
        hooks.loadModel = [&](const QString& path, SessionBookFilmExport::Hooks::ModelReady ready) {
            loadedInOrder.append(path);
            auto model = std::make_shared<FakeExportModel>();
            model->events = { { 0, SessionEvent::slideChanged(0) }, { 0.5, SessionEvent::slideChanged(0) } };
            model->sessionDuration = 0.5;
            model->pageColours = { { 0, loadedInOrder.size() == 1 ? QColor(0, 0, 220) : QColor(220, 0, 0) } };
            model->pendingPolls = 3;
            if (!succeed)
                model->audio = QUrl::fromLocalFile(folder.filePath(QStringLiteral("broken.m4a"))); // not a sound file
            QTimer::singleShot(30, [ready, model] { ready(model); });
        };
        SessionBookFilmExport run(hooks);
        QList<double> progress;
        run.onProgress = [&](double value) { progress.append(value); };
        std::optional<std::optional<QString>> outcome;
        QEventLoop loop;
        const QString film = folder.filePath(QStringLiteral("book.mp4"));
        run.start(sources, film, { 160, 90, 30, 1'000'000 }, [&](std::optional<QString> error) {
            outcome = error;
            loop.quit();
        });
        if (!outcome)
            loop.exec();
        EXPECT_EQ(loadedInOrder, sources);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(!outcome->has_value(), succeed);
        QStringList after = QDir(folder.path()).entryList(QDir::Files);
        after.removeAll(QStringLiteral("book.mp4"));
        EXPECT_EQ(after, before) << "the film writes nothing beside the sessions";
        if (succeed) {
            EXPECT_EQ(progress.last(), 1.0);
            EXPECT_TRUE(near(frameAt(film, 0.0).pixel(10, 10), QColor(0, 0, 220))) << "no grey frame at the start";
            EXPECT_TRUE(near(frameAt(film, 0.75).pixel(10, 10), QColor(220, 0, 0))) << "the second part on its deck";
        }
        QFile::remove(film);
    }
}

namespace {

SerializedDrawnItem blackBlock()
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { 0.2, 0.05 };
    item.shape.to = { 0.2, 0.95 };
    item.color = SerializedColor(0, 0, 0, 1);
    item.lineWidth = 0.08;
    return item;
}

} // namespace

TEST(SessionBookFilmExport, EachSessionIsFilmedOnItsOwnDeckWithItsOwnInk)
{
    QTemporaryDir folder;
    const auto pdf = [](QList<QColor> colours) {
        QList<DeckFixtures::Page> pages;
        for (const QColor& colour : colours)
            pages.append({ QSizeF(640, 360), 0, colour, {} });
        return DeckFixtures::pdf(pages);
    };
    const QColor red(220, 30, 30), green(30, 200, 30), blue(30, 30, 220), yellow(230, 220, 30);
    ASSERT_TRUE(DeckFixtures::writeFile(folder.filePath(QStringLiteral("first.pdf")), pdf({ red, green })));
    ASSERT_TRUE(DeckFixtures::writeFile(folder.filePath(QStringLiteral("second.pdf")), pdf({ blue, yellow })));
    ASSERT_TRUE(SessionAudioFixtures::makeTone(folder.filePath(QStringLiteral("first.m4a")), 2.0, 48000, 1, 440));

    // The first lecture inks its first page, then moves on; the second one never inks. Its deck
    // has the same number of pages, so a film on the first deck would look plausible.
    LectureSession first;
    first.startedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc());
    first.sourceURL = folder.filePath(QStringLiteral("first.pdf"));
    first.audioFile = QStringLiteral("first.m4a");
    first.events = { { 0.0, SessionEvent::slideChanged(0) }, { 0.2, SessionEvent::drawingAdded(0, blackBlock()) },
        { 1.0, SessionEvent::slideChanged(1) }, { 2.0, SessionEvent::slideChanged(1) } };
    LectureSession second = first;
    second.sourceURL = folder.filePath(QStringLiteral("second.pdf"));
    second.audioFile.reset();
    second.events = { { 0.0, SessionEvent::slideChanged(0) }, { 1.0, SessionEvent::slideChanged(1) },
        { 2.0, SessionEvent::slideChanged(1) } };
    const QString firstPath = folder.filePath(QStringLiteral("session-a.json"));
    const QString secondPath = folder.filePath(QStringLiteral("session-b.json"));
    ASSERT_TRUE(first.write(firstPath));
    ASSERT_TRUE(second.write(secondPath));

    SessionBookFilmExport::Hooks hooks;
    hooks.loadModel = ExportFixtures::loadReplayModel;
    SessionBookFilmExport run(hooks);
    std::optional<std::optional<QString>> outcome;
    QEventLoop loop;
    const QString film = folder.filePath(QStringLiteral("book.mp4"));
    run.start({ firstPath, secondPath }, film, { 320, 180, 10, 1'000'000 }, [&](std::optional<QString> error) {
        outcome = error;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!outcome)
        loop.exec();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->has_value()) << outcome->value_or(QString()).toStdString();

    const QJsonObject probed = probe(film);
    ASSERT_EQ(streams(probed, QStringLiteral("video")).size(), 1);
    EXPECT_EQ(streams(probed, QStringLiteral("video")).first().value(QStringLiteral("nb_read_frames")).toString(),
        QStringLiteral("40"));
    // On the ink (a black bar down the left fifth) and away from it (lower right), at known times.
    const struct {
        double at;
        QColor inkCorner;
        QColor plain;
    } frames[] = {
        { 0.5, QColor(0, 0, 0), red },
        { 1.5, green, green },
        { 2.5, blue, blue }, // the first lecture's ink never reaches the second deck's first page
        { 3.5, yellow, yellow },
    };
    for (const auto& f : frames) {
        const QImage frame = frameAt(film, f.at);
        ASSERT_FALSE(frame.isNull()) << f.at;
        EXPECT_TRUE(near(frame.pixel(frame.width() / 5, frame.height() / 5), f.inkCorner, 24))
            << "at " << f.at << ": " << QColor(frame.pixel(frame.width() / 5, frame.height() / 5)).name().toStdString();
        EXPECT_TRUE(near(frame.pixel(frame.width() * 4 / 5, frame.height() * 4 / 5), f.plain, 24)) << "at " << f.at;
    }
    // The first lecture's sound under its part, silence under the second.
    EXPECT_GT(ExportFixtures::maxVolume(film, 0.2, 1.8), -30);
    EXPECT_LT(ExportFixtures::maxVolume(film, 2.3, 3.8), -80);
}

// Stopping a book's film while its sessions' sound is being joined (an hour of it here) ends the
// join at once and leaves nothing in the films' private folder: neither the hidden file being
// written nor the joined sound, whether the film is dropped (a cancel) or stopped and waited for
// (a quit).
TEST(SessionBookFilmExport, StoppingWhileTheSoundIsJoinedLeavesNoScratch)
{
    const PrivateTemp temp;
    QTemporaryDir folder;
    const QString sound = folder.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(SessionAudioFixtures::makeSparseWav(sound, qint64(2) << 30));
    for (const bool quit : { false, true }) {
        SCOPED_TRACE(quit ? "quit" : "cancel");
        SessionBookFilmExport::Hooks hooks;
        hooks.loadModel = [&](const QString&, SessionBookFilmExport::Hooks::ModelReady ready) {
            auto model = std::make_shared<FakeExportModel>();
            model->events = { { 0, SessionEvent::slideChanged(0) }, { 1800, SessionEvent::slideChanged(0) } };
            model->sessionDuration = 1800;
            model->audio = QUrl::fromLocalFile(sound);
            ready(model);
        };
        auto run = std::make_unique<SessionBookFilmExport>(hooks);
        std::optional<std::optional<QString>> outcome;
        run->start({ folder.filePath(QStringLiteral("one.json")), folder.filePath(QStringLiteral("two.json")) },
            folder.filePath(QStringLiteral("book.mp4")), { 160, 90, 1, 1'000'000 },
            [&](std::optional<QString> error) { outcome = error; });
        // The join writes under a hidden name in the private folder while it runs.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return outcome.has_value()
                || !QDir(*SessionVideoExporter::temporaryFolder())
                        .entryList({ QStringLiteral(".quorlin-audio-*.m4a") }, QDir::Files | QDir::Hidden)
                        .isEmpty();
        }));
        ASSERT_FALSE(outcome) << "the film ended before it could be stopped";
        if (quit) {
            EXPECT_TRUE(run->stopAndWait(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs)));
            EXPECT_EQ(leftoverTemporaryFilms(), QStringList());
            run.reset();
        } else {
            run.reset();
            EXPECT_TRUE(QuorlinTest::waitUntil([] { return leftoverTemporaryFilms().isEmpty(); }))
                << leftoverTemporaryFilms().join(' ').toStdString();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(outcome) << "a stopped film reports nothing";
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("book.mp4"))));
    }
}
