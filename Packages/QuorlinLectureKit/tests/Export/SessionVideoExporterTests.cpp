#include "Export/ExportFixtures.h"
#include "Sessions/SessionAudioFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <FileContents.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

using namespace ExportFixtures;
using Config = SessionVideoExporter::Config;
using Kind = SessionVideoExporter::ExportError::Kind;

namespace {

SerializedDrawnItem redBar()
{
    // A thick horizontal stroke across the middle of the slide.
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { 0.1, 0.5 };
    item.shape.to = { 0.9, 0.5 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 0.08;
    return item;
}

Config small(int fps = 30)
{
    Config config;
    config.width = 160;
    config.height = 90;
    config.fps = fps;
    config.bitrate = 1'000'000;
    return config;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(SessionVideoExporter, FrameCountIsTheTruncatedDurationTimesFpsAndAtLeastOne)
{
    const struct {
        double duration;
        int fps;
        qint64 frames;
    } cases[] = { { 10, 30, 300 }, { 10.02, 30, 300 }, { 0, 30, 1 }, { 0.01, 30, 1 }, { 2.5, 60, 150 } };
    for (const auto& c : cases)
        EXPECT_EQ(SessionVideoExporter::frameCount(c.duration, c.fps), c.frames) << c.duration << " s";
}

TEST(SessionVideoExporter, FilmsHaveEveryFrameAtTheFrameRate)
{
    QTemporaryDir folder;
    const struct {
        double duration;
        qint64 frames;
    } cases[] = { { 10.0, 300 }, { 10.02, 300 }, { 0.0, 1 } };
    for (const auto& c : cases) {
        FakeExportModel model;
        model.events = { { 0, SessionEvent::slideChanged(0) } };
        model.sessionDuration = c.duration;
        model.pageColours = { { 0, Qt::blue } };
        const QString film = folder.filePath(QStringLiteral("film-%1.mp4").arg(c.frames));
        const ExportRun run = runExport(model, film, small());
        ASSERT_FALSE(run.error) << run.error->description().toStdString();
        const QList<QJsonObject> video = streams(probe(film), QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        EXPECT_EQ(video[0].value(QStringLiteral("nb_read_frames")).toString().toLongLong(), c.frames) << c.duration;
        EXPECT_EQ(video[0].value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
        EXPECT_NEAR(video[0].value(QStringLiteral("duration")).toString().toDouble(), c.frames / 30.0, 0.001);
    }
}

TEST(SessionVideoExporter, ProgressRisesFrameByFrameToOneOnTheGuiThread)
{
    QTemporaryDir folder;
    FakeExportModel model;
    model.events = { { 0, SessionEvent::slideChanged(0) } };
    model.sessionDuration = 4.0 / 30.0 + 0.001;
    const ExportRun run = runExport(model, folder.filePath(QStringLiteral("four.mp4")), small());
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.progress, (QList<double> { 0.25, 0.5, 0.75, 1.0 }));
}

TEST(SessionVideoExporter, AudioStartsAtItsOffsetAndIsCutAtTheFilmsEnd)
{
    QTemporaryDir folder;
    // Five seconds of a loud tone.
    const QString tone = folder.filePath(QStringLiteral("tone.m4a"));
    runTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=5:sample_rate=44100"), QStringLiteral("-af"),
            QStringLiteral("volume=8"), QStringLiteral("-c:a"), QStringLiteral("aac"), tone });
    ASSERT_TRUE(QFile::exists(tone));

    FakeExportModel model;
    model.events = { { 0, SessionEvent::slideChanged(0) } };
    model.sessionDuration = 4.0;
    model.offset = 2.0;
    model.audio = QUrl::fromLocalFile(tone);
    const QString film = folder.filePath(QStringLiteral("sound.mp4"));
    ASSERT_FALSE(runExport(model, film, small()).error);

    const QJsonObject probed = probe(film);
    ASSERT_EQ(streams(probed, QStringLiteral("video")).size(), 1);
    const QList<QJsonObject> audio = streams(probed, QStringLiteral("audio"));
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_NEAR(audio[0].value(QStringLiteral("duration")).toString().toDouble(), 4.0, 0.1);
    EXPECT_LT(ExportFixtures::maxVolume(film, 0.0, 1.9), -60.0);
    EXPECT_GT(ExportFixtures::maxVolume(film, 2.1, 3.9), -20.0);
    // The film ends where the picture ends, not where the sound would.
    EXPECT_NEAR(
        probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(), 4.0,
        0.1);

    // Without a sound file (or with a name whose file is gone) the film has no audio stream.
    for (const std::optional<QUrl>& none : { std::optional<QUrl>(),
             std::optional<QUrl>(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.m4a")))) }) {
        model.audio = none;
        const QString silent = folder.filePath(QStringLiteral("silent.mp4"));
        ASSERT_FALSE(runExport(model, silent, small()).error);
        EXPECT_TRUE(streams(probe(silent), QStringLiteral("audio")).isEmpty());
    }
}

TEST(SessionVideoExporter, DefaultsGiveFullHdH264AndTheBitRateIsKept)
{
    QTemporaryDir folder;
    FakeExportModel model;
    model.events = { { 0, SessionEvent::slideChanged(0) } };
    model.pageColours = { { 0, Qt::darkCyan } };
    model.sessionDuration = 1.0;
    const QString film = folder.filePath(QStringLiteral("defaults.mp4"));
    ASSERT_FALSE(runExport(model, film, Config {}).error);
    const QList<QJsonObject> video = streams(probe(film), QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video[0].value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(video[0].value(QStringLiteral("height")).toInt(), 1080);
    EXPECT_EQ(video[0].value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));

    // A picture that changes every frame (noise pages in turn) spends the whole budget.
    FakeExportModel busy;
    busy.sessionDuration = 3.0;
    for (int n = 0; n < 90; ++n)
        busy.events.append({ n / 30.0, SessionEvent::slideChanged(n % 7) });
    const QString noisy = folder.filePath(QStringLiteral("noisy.mp4"));
    class NoiseModel : public FakeExportModel {
    public:
        std::optional<QImage> slideImage(int forPage, const QSizeF& size) override
        {
            QImage image(size.toSize(), QImage::Format_RGB32);
            quint32 seed = 2166136261u ^ quint32(forPage);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    line[x] = 0xff000000u | (seed >> 8);
                }
            }
            return image;
        }
    } noise;
    noise.events = busy.events;
    noise.sessionDuration = busy.sessionDuration;
    Config config;
    config.width = 640;
    config.height = 360;
    config.bitrate = 12'000'000;
    ASSERT_FALSE(runExport(noise, noisy, config).error);
    const double bitRate
        = streams(probe(noisy), QStringLiteral("video"))[0].value(QStringLiteral("bit_rate")).toString().toDouble();
    EXPECT_NEAR(bitRate, 12'000'000, 12'000'000 * 0.15);
}

TEST(SessionVideoExporter, PagesWithoutPicturesAreDarkGreyUnderTheirInkAndSlowPagesAreAwaited)
{
    QTemporaryDir folder;
    FakeExportModel model;
    model.sessionDuration = 2.0;
    // Page 0 comes from the deck, late; page 5 is a board page the deck cannot give.
    model.pageColours = { { 0, QColor(0, 200, 0) } };
    model.pendingPolls = 6;
    model.events = {
        { 0, SessionEvent::slideChanged(0) },
        { 1.0, SessionEvent::slideChanged(5) },
        { 1.0, SessionEvent::drawingAdded(5, redBar()) },
    };
    const QString film = folder.filePath(QStringLiteral("board.mp4"));
    ASSERT_FALSE(runExport(model, film, small()).error);
    EXPECT_GT(model.missesAnswered, 0); // the picture really came late

    for (double at : { 0.0, 0.5, 0.9 }) {
        const QImage slide = frameAt(film, at);
        ASSERT_FALSE(slide.isNull());
        EXPECT_TRUE(near(slide.pixel(20, 10), QColor(0, 200, 0))) << "no grey frame at " << at;
    }
    const QImage board = frameAt(film, 1.5);
    ASSERT_FALSE(board.isNull());
    EXPECT_TRUE(near(board.pixel(80, 10), QColor(20, 20, 20), 6));
    EXPECT_TRUE(near(board.pixel(80, 45), QColor(255, 0, 0), 40));
}

// A lecture started on its third page shows that page from the film's first frame; one whose
// page was turned after a while shows the first page until then.
TEST(SessionVideoExporter, TheFilmStartsOnThePageTheLectureStartedOn)
{
    QTemporaryDir folder;
    const QColor first(200, 0, 0);
    const QColor third(0, 0, 200);
    struct Case {
        const char* name;
        double pageTurnedAt;
        QColor atStart;
    };
    const Case cases[] = {
        { "logged a moment after the start", 0.053, third },
        { "logged at the start", 0.0, third },
        { "turned to later", 1.0, first },
    };
    for (const Case& c : cases) {
        FakeExportModel model;
        model.sessionDuration = 2.0;
        model.pageColours = { { 0, first }, { 2, third } };
        model.events = { { c.pageTurnedAt, SessionEvent::slideChanged(2) } };
        const QString film = folder.filePath(QStringLiteral("start.mp4"));
        ASSERT_FALSE(runExport(model, film, small(10)).error) << c.name;
        const QImage start = frameAt(film, 0.0);
        ASSERT_FALSE(start.isNull()) << c.name;
        EXPECT_TRUE(near(start.pixel(20, 10), c.atStart))
            << c.name << ": " << QColor(start.pixel(20, 10)).name().toStdString();
        const QImage later = frameAt(film, 1.5);
        ASSERT_FALSE(later.isNull()) << c.name;
        EXPECT_TRUE(near(later.pixel(20, 10), third)) << c.name;
    }
}

TEST(SessionVideoExporter, FailuresKeepTheEarlierFilmAndLeaveNoTemporaryFile)
{
    const PrivateTemp temp;
    QTemporaryDir folder;
    const QString destination = writeFile(folder.filePath(QStringLiteral("lecture.mp4")), "the earlier film");
    const QString broken = writeFile(folder.filePath(QStringLiteral("broken.m4a")), QByteArray(4096, 'x'));

    FakeExportModel empty;
    FakeExportModel tooLong;
    tooLong.events = { { 0, SessionEvent::slideChanged(0) } };
    tooLong.sessionDuration = 24 * 3600 + 1;
    FakeExportModel unreadableSound;
    unreadableSound.events = { { 0, SessionEvent::slideChanged(0) } };
    unreadableSound.audio = QUrl::fromLocalFile(broken);
    const struct {
        FakeExportModel* model;
        Kind expected;
    } cases[] = { { &empty, Kind::noSession }, { &tooLong, Kind::tooLong }, { &unreadableSound, Kind::writerSetup } };
    for (const auto& c : cases) {
        const ExportRun run = runExport(*c.model, destination, small());
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->kind, c.expected);
        EXPECT_FALSE(run.error->description().isEmpty());
        EXPECT_EQ(QuorlinTest::fileContents(destination), QByteArray("the earlier film"));
        EXPECT_TRUE(leftoverTemporaryFilms().isEmpty()) << leftoverTemporaryFilms().join(' ').toStdString();
    }
    // A success replaces it, and leaves nothing behind either.
    tooLong.sessionDuration = 1;
    ASSERT_FALSE(runExport(tooLong, destination, small()).error);
    EXPECT_EQ(streams(probe(destination), QStringLiteral("video")).size(), 1);
    EXPECT_TRUE(leftoverTemporaryFilms().isEmpty());
}

TEST(SessionVideoExporter, SettingsFromOutsideAreClampedBeforeTheEncoderSeesThem)
{
    const struct {
        Config in;
        Config out;
    } cases[] = {
        { { 1281, 721, 30, 8'000'000 }, { 1280, 720, 30, 8'000'000 } },
        { { 0, -5, 0, 0 }, { 16, 16, 1, 1'000'000 } },
        { { 99999, 99999, 1000, 1'000'000'000'000 }, { 7680, 4320, 120, 200'000'000 } },
        { { 17, 4321, 120, 200'000'000 }, { 16, 4320, 120, 200'000'000 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in.clamped(), c.out) << c.in.width << "x" << c.in.height;

    QTemporaryDir folder;
    FakeExportModel model;
    model.events = { { 0, SessionEvent::slideChanged(0) } };
    model.sessionDuration = 0.2;
    Config odd = small();
    odd.width = 1281;
    odd.height = 721;
    const QString film = folder.filePath(QStringLiteral("odd.mp4"));
    ASSERT_FALSE(runExport(model, film, odd).error);
    const QList<QJsonObject> video = streams(probe(film), QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].value(QStringLiteral("width")).toInt(), 1280);
    EXPECT_EQ(video[0].value(QStringLiteral("height")).toInt(), 720);
}

TEST(SessionVideoExporter, StoppingAnExportKeepsTheEarlierFilmAndLeavesNothingBehind)
{
    const PrivateTemp temp;
    QTemporaryDir folder;
    const QString destination = writeFile(folder.filePath(QStringLiteral("lecture.mp4")), "the earlier film");
    FakeExportModel model;
    model.events = { { 0, SessionEvent::slideChanged(0) } };
    model.sessionDuration = 600;
    model.pageColours = { { 0, Qt::blue } };
    for (const bool destroy : { false, true }) {
        auto exporter = std::make_unique<SessionVideoExporter>(model);
        QEventLoop loop;
        std::optional<SessionVideoExporter::ExportError> outcome;
        bool stopping = false;
        exporter->onProgress = [&](double) {
            if (stopping)
                return;
            stopping = true;
            if (destroy) {
                // Destroyed while it runs (outside its own callbacks).
                QTimer::singleShot(0, [&] {
                    exporter.reset();
                    loop.quit();
                });
            } else {
                exporter->cancel();
            }
        };
        exporter->exportTo(destination, small(), [&](std::optional<SessionVideoExporter::ExportError> error) {
            outcome = error;
            loop.quit();
        });
        loop.exec();
        if (!destroy) {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->kind, Kind::cancelled);
        }
        exporter.reset();
        EXPECT_EQ(QuorlinTest::fileContents(destination), QByteArray("the earlier film"));
        EXPECT_TRUE(leftoverTemporaryFilms().isEmpty());
    }
}

// A film whose sound pass is long (half an hour of sound under it) stopped once every frame is
// encoded: the exporter ends with `cancelled` while the sound is being put under the film, keeps
// the earlier film, and leaves no scratch film; so does a quit, which stops and waits.
TEST(SessionVideoExporter, StoppingDuringTheSoundPassEndsItAndLeavesNothingBehind)
{
    const PrivateTemp temp;
    QTemporaryDir folder;
    const QString destination = writeFile(folder.filePath(QStringLiteral("lecture.mp4")), "the earlier film");
    const QString sound = folder.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(SessionAudioFixtures::makeSparseWav(sound, qint64(2) << 30));
    FakeExportModel model;
    model.events = { { 0, SessionEvent::slideChanged(0) } };
    model.sessionDuration = 1800;
    model.pageColours = { { 0, Qt::blue } };
    model.audio = QUrl::fromLocalFile(sound);
    Config tiny = small(1);
    tiny.width = 16;
    tiny.height = 16;
    for (const bool quit : { false, true }) {
        SCOPED_TRACE(quit ? "quit" : "cancel");
        SessionVideoExporter exporter(model);
        QEventLoop loop;
        std::optional<SessionVideoExporter::ExportError> outcome;
        bool finished = false;
        bool stopped = false;
        exporter.onProgress = [&](double value) {
            if (value < 1.0 || stopped)
                return;
            // Every frame is encoded: the sound pass runs now.
            stopped = true;
            if (quit) {
                EXPECT_TRUE(exporter.stopAndWait(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs)));
                EXPECT_TRUE(leftoverTemporaryFilms().isEmpty()) << leftoverTemporaryFilms().join(' ').toStdString();
            } else {
                exporter.cancel();
            }
        };
        exporter.exportTo(destination, tiny, [&](std::optional<SessionVideoExporter::ExportError> error) {
            outcome = error;
            finished = true;
            loop.quit();
        });
        if (!finished)
            loop.exec();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, Kind::cancelled);
        EXPECT_EQ(QuorlinTest::fileContents(destination), QByteArray("the earlier film"));
        EXPECT_TRUE(leftoverTemporaryFilms().isEmpty()) << leftoverTemporaryFilms().join(' ').toStdString();
    }
}
