#include "Bundles/ZipFixtures.h"

#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Bundles/StoredZipArchive.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ScratchFilesystem.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ZipFixtures;

namespace {

const QString stem = QStringLiteral("session-2024-03-05T09-07-02Z");

class SessionBundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(dir_.path()).mkpath("source");
        QDir(dir_.path()).mkpath("library");
    }
    QString source(const QString& name) const { return dir_.filePath("source/" + name); }
    QString library(const QString& name = {}) const { return dir_.filePath("library/" + name); }

    // A session with audio, thumbnail and transcript beside it (unless left out).
    QString makeSession(bool withAudioFile = true)
    {
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::UTC);
        session.events = { { 1.5, SessionEvent::slideChanged(2) } };
        session.audioFile = stem + ".m4a";
        session.thumbnailFile = stem + ".png";
        session.title = "Limits";
        const QString json = source(stem + ".json");
        EXPECT_TRUE(session.write(json));
        if (withAudioFile) {
            EXPECT_TRUE(writeAll(source(stem + ".m4a"), "AUDIO"));
        }
        EXPECT_TRUE(writeAll(source(stem + ".png"), "PNG"));
        EXPECT_TRUE(writeAll(source(stem + ".transcript.json"), "[]"));
        return json;
    }

    // Every file under the scratch folder, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir_.path()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QString bundleWith(const QJsonObject& manifest, const QList<StoredZipArchive::File>& more)
    {
        QList<StoredZipArchive::File> files = more;
        files.append({ "manifest.json", QJsonDocument(manifest).toJson() });
        const QString path = dir_.filePath("made-%1.quorlinsession").arg(++count_);
        EXPECT_FALSE(StoredZipArchive::write(files, path));
        return path;
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(SessionBundleTest, ExportImportRoundTrip)
{
    const QString json = makeSession();
    const QString bundle = dir_.filePath(SessionBundleExporter::proposedBundleName(json));
    EXPECT_TRUE(bundle.endsWith(stem + ".quorlinsession"));
    ASSERT_FALSE(SessionBundleExporter::exportBundle(json, bundle));

    const auto listing = python(
        "import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; print(' '.join(z.namelist()))",
        { bundle });
    EXPECT_EQ(listing, QByteArray("session.json audio.m4a thumbnail.png transcript.json manifest.json\n"));
    const auto entries = StoredZipArchive::readEntries(bundle).entries;
    EXPECT_EQ(entries.value("session.json"), readAll(json));
    const QJsonObject manifest = QJsonDocument::fromJson(entries.value("manifest.json")).object();
    EXPECT_EQ(manifest.value("version").toInt(), 1);
    EXPECT_EQ(manifest.value("originalName").toString(), stem + ".json");
    EXPECT_EQ(manifest.value("originalTranscript").toString(), stem + ".transcript.json");

    const auto first = SessionBundleExporter::importBundle(bundle, library());
    ASSERT_FALSE(first.error) << first.error->localizedDescription().toStdString();
    EXPECT_EQ(first.sessionJSONPath, library(stem + ".json"));
    const auto imported = LectureSession::load(first.sessionJSONPath);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->audioFile, stem + ".m4a");
    EXPECT_EQ(readAll(library(stem + ".m4a")), QByteArray("AUDIO"));
    EXPECT_EQ(readAll(library(stem + ".png")), QByteArray("PNG"));
    EXPECT_EQ(readAll(library(stem + ".transcript.json")), QByteArray("[]"));

    // Again, and again: a fresh suffix each time, never the first files.
    const auto second = SessionBundleExporter::importBundle(bundle, library());
    const auto third = SessionBundleExporter::importBundle(bundle, library());
    const QRegularExpression suffixed("/" + stem + "-imported-[0-9A-F]{8}\\.json$");
    ASSERT_FALSE(second.error);
    ASSERT_FALSE(third.error);
    EXPECT_TRUE(suffixed.match(second.sessionJSONPath).hasMatch()) << second.sessionJSONPath.toStdString();
    EXPECT_TRUE(suffixed.match(third.sessionJSONPath).hasMatch());
    EXPECT_NE(second.sessionJSONPath, third.sessionJSONPath);
    const auto again = LectureSession::load(second.sessionJSONPath);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->audioFile, QFileInfo(second.sessionJSONPath).completeBaseName() + ".m4a");
    EXPECT_EQ(LectureSession::load(first.sessionJSONPath), imported);
}

TEST_F(SessionBundleTest, MissingAudioIsLeftOutButNamedInTheManifest)
{
    const QString json = makeSession(false);
    const QString bundle = dir_.filePath("b.quorlinsession");
    ASSERT_FALSE(SessionBundleExporter::exportBundle(json, bundle));
    const auto entries = StoredZipArchive::readEntries(bundle).entries;
    EXPECT_FALSE(entries.contains("audio.m4a"));
    EXPECT_EQ(QJsonDocument::fromJson(entries.value("manifest.json")).object().value("originalAudio").toString(),
        stem + ".m4a");

    // Imported without audio, the session names none (a kept name could be another session's file).
    const auto imported = SessionBundleExporter::importBundle(bundle, library());
    ASSERT_FALSE(imported.error);
    const auto session = LectureSession::load(imported.sessionJSONPath);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->audioFile);
    EXPECT_EQ(session->thumbnailFile, stem + ".png");
}

TEST_F(SessionBundleTest, ExportReplacesTheDestinationOnlyWhenComplete)
{
    const QString bundle = dir_.filePath("b.quorlinsession");
    ASSERT_TRUE(writeAll(bundle, "older bundle"));
    const auto failed = SessionBundleExporter::exportBundle(source("missing.json"), bundle);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->localizedDescription(), "No session to bundle");
    EXPECT_EQ(readAll(bundle), QByteArray("older bundle"));
    ASSERT_FALSE(SessionBundleExporter::exportBundle(makeSession(), bundle));
    EXPECT_TRUE(StoredZipArchive::readEntries(bundle).entries.contains("session.json"));
}

TEST_F(SessionBundleTest, ImportNeverWritesOutsideTheFolderNorOverAnotherSession)
{
    const QByteArray session = readAll(makeSession());
    ASSERT_TRUE(writeAll(library("X.json"), "keep X"));
    ASSERT_TRUE(writeAll(library(stem + ".json"), "keep stem"));
    ASSERT_TRUE(writeAll(library("y.m4a"), "keep y audio"));
    const struct {
        QString originalName;
        QString expectedStem; // before any suffix
        bool suffixed;
    } cases[] = {
        { "../../x.json", "x", false },
        { stem, stem, true }, // no extension: the stem itself is taken by a session
        { "X.JSON", "X", true },
        { "y.json", "y", true }, // only the audio name is taken
        { "..", "session", false },
        { ".hidden.json", "_hidden", false },
        { "a/b/c/" + QString(300, QLatin1Char('z')) + ".json", QString(200, QLatin1Char('z')), false },
    };
    for (const auto& c : cases) {
        const QString bundle = bundleWith(QJsonObject { { "version", 1 }, { "originalName", c.originalName } },
            { { "session.json", session }, { "audio.m4a", "A" } });
        const auto imported = SessionBundleExporter::importBundle(bundle, library());
        ASSERT_FALSE(imported.error) << c.originalName.toStdString();
        EXPECT_EQ(QFileInfo(imported.sessionJSONPath).dir().path(), QDir(library()).path());
        const QString name = QFileInfo(imported.sessionJSONPath).fileName();
        EXPECT_TRUE(name.startsWith(c.expectedStem)) << name.toStdString();
        EXPECT_EQ(name.contains("-imported-"), c.suffixed) << name.toStdString();
    }
    EXPECT_EQ(readAll(library("X.json")), QByteArray("keep X"));
    EXPECT_EQ(readAll(library(stem + ".json")), QByteArray("keep stem"));
    EXPECT_EQ(readAll(library("y.m4a")), QByteArray("keep y audio"));
    for (const QString& file : allFiles())
        EXPECT_TRUE(file.startsWith("library/") || file.startsWith("source/") || file.startsWith("made-"))
            << file.toStdString();
}

TEST_F(SessionBundleTest, ImportRefusals)
{
    const QByteArray session = readAll(makeSession());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir_.filePath("fifo.quorlinsession")).constData(), 0600), 0);
    const QStringList before = allFiles();
    const struct {
        QString bundle;
        QString description;
    } cases[] = {
        { bundleWith(QJsonObject { { "version", 1 }, { "originalName", "a.json" } }, {}),
"Invalid session bundle: the file is not a session bundle or is damaged" },
        { bundleWith(QJsonObject { { "originalName", "a.json" } }, { { "session.json", session } }),
"Invalid session bundle: the file is not a session bundle or is damaged" },
        { dir_.filePath("none.quorlinsession"), "Bundle unpacking failed: the file or folder is not there" },
        // Named like a bundle and never written to: the import must not wait for it.
        { dir_.filePath("fifo.quorlinsession"), "Bundle unpacking failed: not a regular file" },
    };
    for (const auto& c : cases) {
        const auto imported = SessionBundleExporter::importBundle(c.bundle, library());
        ASSERT_TRUE(imported.error);
        EXPECT_EQ(imported.error->localizedDescription(), c.description);
    }
    QList<StoredZipArchive::File> noManifest { { "session.json", session } };
    ASSERT_FALSE(StoredZipArchive::write(noManifest, dir_.filePath("nomanifest.zip")));
    EXPECT_EQ(
        SessionBundleExporter::importBundle(dir_.filePath("nomanifest.zip"), library()).error->localizedDescription(),
        "Invalid session bundle: the file is not a session bundle or is damaged");
    QStringList after = allFiles();
    after.removeAll("nomanifest.zip");
    EXPECT_EQ(after.size(), before.size() + 2); // only the two bundles made here
}

TEST_F(SessionBundleTest, ABundleLargerThanTheFreeSpaceIsRefusedAndNothingIsWritten)
{
    QuorlinTest::ScratchFilesystem scratch(4 * 1024 * 1024);
    if (!scratch.isMounted()) {
        GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
    }
    makeSession();
    // Sound does not compress: 6 MB stored, 6 MB to write.
    ASSERT_TRUE(writeAll(source(stem + ".m4a"), QByteArray(6 * 1024 * 1024, 'a')));
    const QString bundle = dir_.filePath("large.quorlinsession");
    ASSERT_FALSE(SessionBundleExporter::exportBundle(source(stem + ".json"), bundle));

    const auto refused = SessionBundleExporter::importBundle(bundle, scratch.path());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, SessionBundleError::Kind::unpackFailure);
    EXPECT_TRUE(refused.error->payload.startsWith("there is not enough free space: the bundle needs 6 MB"))
        << refused.error->payload.toStdString();
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Where there is room, the same bundle comes in whole.
    const auto imported = SessionBundleExporter::importBundle(bundle, library());
    EXPECT_FALSE(imported.error);
}

TEST_F(SessionBundleTest, UndecodableSessionIsImportedAsItIs)
{
    const QString bundle = bundleWith(QJsonObject { { "version", 2 }, { "originalName", "odd.json" } },
        { { "session.json", "not json" }, { "thumbnail.png", "P" } });
    const auto imported = SessionBundleExporter::importBundle(bundle, library());
    ASSERT_FALSE(imported.error);
    EXPECT_EQ(readAll(imported.sessionJSONPath), QByteArray("not json"));
    EXPECT_EQ(readAll(library("odd.png")), QByteArray("P"));
}

} // namespace
