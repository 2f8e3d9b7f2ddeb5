#include "Export/ExportFixtures.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinLectureKit/Export/SessionBookFilmExport.h>
#include <QuorlinLectureKit/Export/SessionExportSettings.h>
#include <QuorlinLectureKit/Export/SessionReplayExports.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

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

TEST(SessionBookFilmExport, OnlyExistingSessionsOfTheFolderAreMergedInBookOrder)
{
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("a.json")));
    touch(folder.filePath(QStringLiteral("c.json")));
    EXPECT_EQ(SessionBookFilmExport::existingSessionPaths(folder.path(),
                  { QStringLiteral("c.json"), QStringLiteral("b.json"), QStringLiteral("a.json"),
                      QStringLiteral("../a.json") }),
        (QStringList { folder.filePath(QStringLiteral("c.json")), folder.filePath(QStringLiteral("a.json")) }));

    // Two files of which one is missing: the message, and nothing merged.
    bool merged = false;
    SessionBookFilmExport::Hooks hooks;
    hooks.mergeAll = [&](const QStringList&, SessionBookFilmExport::Hooks::MergeDone) { merged = true; };
    SessionBookFilmExport run(hooks);
    std::optional<QString> error;
    run.start(SessionBookFilmExport::existingSessionPaths(
                  folder.path(), { QStringLiteral("a.json"), QStringLiteral("gone.json") }),
        folder.filePath(QStringLiteral("book.mp4")), {}, [&](std::optional<QString> e) { error = e; });
    EXPECT_EQ(error, SessionReplayExports::notEnoughSessionsMessage());
    EXPECT_FALSE(merged);
}

TEST(SessionBookFilmExport, RendersOnceTheDeckHasLoadedAndRemovesTheMergedSessionOnlyOnSuccess)
{
    QTemporaryDir folder;
    const QStringList sources { folder.filePath(QStringLiteral("one.json")),
        folder.filePath(QStringLiteral("two.json")) };
    const QString merged = folder.filePath(QStringLiteral("session-merged.json"));
    const QStringList mergedFiles { merged, folder.filePath(QStringLiteral("session-merged.m4a")),
        folder.filePath(QStringLiteral("session-merged.png")) };

    for (const bool succeed : { true, false }) {
        QStringList mergedInOrder;
        SessionBookFilmExport::Hooks hooks;
        hooks.mergeAll = [&](const QStringList& paths, SessionBookFilmExport::Hooks::MergeDone done) {
            mergedInOrder = paths;
            for (const QString& file : mergedFiles)
                touch(file);
            done(merged, {});
        };
        // A slow deck: the model is answered only when its deck has loaded, some time later.
        hooks.loadModel = [&](const QString&, SessionBookFilmExport::Hooks::ModelReady ready) {
            auto model = std::make_shared<FakeExportModel>();
            model->events = { { 0, SessionEvent::slideChanged(0) } };
            model->sessionDuration = 0.5;
            model->pageColours = { { 0, QColor(0, 0, 220) } };
            model->pendingPolls = 3;
            if (!succeed)
                model->audio = QUrl::fromLocalFile(mergedFiles[1]); // not a sound file: the export fails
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
        EXPECT_EQ(mergedInOrder, sources);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(!outcome->has_value(), succeed);
        for (const QString& file : mergedFiles)
            EXPECT_EQ(QFile::exists(file), !succeed) << file.toStdString();
        if (succeed) {
            EXPECT_EQ(progress.last(), 1.0);
            for (double at : { 0.0, 0.4 })
                EXPECT_TRUE(near(frameAt(film, at).pixel(10, 10), QColor(0, 0, 220))) << "no grey frame at " << at;
        }
    }
}
