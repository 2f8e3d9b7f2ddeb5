// The end of a recording's files with real writers: what stays in the folder, what the finished
// MP4 carries, and the click sidecar beside it.
#include "MediaProbe.h"

#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>
#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingFinisher.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingSession.h>

#include <FileSizeLimit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A session as the recorder leaves it when it stops: the MP4's name claimed (an empty file), a
// live writer that got `frames` pictures, and, with a microphone, its hidden side file holding
// one second of a 440-Hz tone (or nothing, when `microphoneAudio` is false).
struct StoppedSession {
    StoppedSession(int frames, bool microphone, bool microphoneAudio = true)
    {
        session.outputPath = folder.filePath(QStringLiteral("Quorlin Recording 2025-03-01 14.05.09.mp4"));
        QFile claimed(session.outputPath);
        claimed.open(QIODevice::WriteOnly);
        claimed.close();
        session.scaleX = 2.0;
        session.scaleY = 1.5;
        session.diagnostics = QStringLiteral("codec=h264 output=320x240");
        ScreenVideoWriterSettings settings;
        settings.path = session.outputPath;
        settings.width = 320;
        settings.height = 240;
        settings.bitRate = 2000000;
        settings.frameRate = 30;
        settings.live = true;
        session.writer = ScreenVideoWriter::create(settings);
        if (frames > 0) {
            EXPECT_TRUE(session.writer->startWriting());
            QImage picture(320, 240, QImage::Format_RGB32);
            for (int i = 0; i < frames; ++i) {
                picture.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
                EXPECT_TRUE(session.writer->appendVideo(picture, i / 30.0));
            }
        }
        if (microphone) {
            session.microphonePath
                = folder.filePath(QStringLiteral(".Quorlin Recording 2025-03-01 14.05.09-mic-1.m4a"));
            session.microphone = AudioFileWriter::create(*session.microphonePath, 48000, 2, 128000);
            if (microphoneAudio) {
                std::vector<float> samples(480 * 2);
                for (int block = 0; block < 100; ++block) {
                    for (int i = 0; i < 480; ++i) {
                        const double t = (block * 480 + i) / 48000.0;
                        samples[i * 2] = samples[i * 2 + 1] = 0.3f * float(std::sin(2 * M_PI * 440 * t));
                    }
                    EXPECT_TRUE(session.microphone->append(samples.data(), 480, block * 0.01));
                }
            }
        }
    }

    // The folder's files, hidden ones too, sorted and joined with " | ".
    std::string files() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names.join(QStringLiteral(" | ")).toStdString();
    }

    QTemporaryDir folder;
    ScreenRecordingSession session;
};

const QString movie = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09.mp4");
const QString sidecar = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09.clicks.json");

} // namespace

TEST(ScreenRecordingFinisher, AStoppedRecordingLeavesItsFileAndWhatBelongsBesideIt)
{
    struct Case {
        const char* name;
        int frames;
        bool microphone;
        bool microphoneAudio;
        QList<ClickEvent> clicks;
        bool finished;
        QStringList files;
        int audioStreams;

        std::string listed() const { return files.join(QStringLiteral(" | ")).toStdString(); }
    };
    const QList<ClickEvent> clicks { { 0.2, 40, 30, true }, { 0.5, 600, 300, false } };
    const Case cases[] = {
        { "frames, clicks, microphone", 30, true, true, clicks, true, { sidecar, movie }, 1 },
        { "frames only", 30, false, false, {}, true, { movie }, 0 },
        // An empty side file is no microphone: it goes, and nothing is mixed in.
        { "a silent microphone", 30, true, false, {}, true, { movie }, 0 },
        // No frame ever came: nothing of the recording is left.
        { "no frame", 0, true, false, clicks, false, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoppedSession stopped(c.frames, c.microphone, c.microphoneAudio);
        ScreenRecordingFinisher::Closed closed = ScreenRecordingFinisher::closeWriters(stopped.session);
        closed.clicks = c.clicks;
        EXPECT_TRUE(closed.hadWriter);
        EXPECT_EQ(closed.finished, c.finished);
        EXPECT_EQ(closed.diagnostics, QStringLiteral("codec=h264 output=320x240"));
        const std::optional<QString> finished = ScreenRecordingFinisher::finishFile(stopped.session, closed).file;
        EXPECT_EQ(finished.has_value(), c.finished);
        EXPECT_EQ(stopped.files(), c.listed());
        if (!finished)
            continue;
        EXPECT_EQ(*finished, stopped.session.outputPath);
        const auto probed = MediaProbe::probe(*finished);
        ASSERT_TRUE(probed);
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("video")).size(), 1);
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), c.audioStreams);
        if (c.audioStreams > 0) {
            EXPECT_GT(MediaProbe::bandLevel(*finished, 440), 0.03) << "the microphone's tone is in the file";
        }
        if (!c.clicks.isEmpty()) {
            const std::optional<ClicksSidecar> read = ClicksSidecar::load(ClicksSidecar::sidecarPath(*finished));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->videoFile, movie);
            EXPECT_EQ(read->clicks, c.clicks);
            EXPECT_EQ(read->videoScaleX, 2.0);
            EXPECT_EQ(read->videoScaleY, 1.5);
            EXPECT_DOUBLE_EQ(read->videoScale, 1.75);
        }
    }
}

TEST(ScreenRecordingFinisher, AFailedRecordingKeepsThePartWrittenWithItsMicrophone)
{
    struct Case {
        const char* name;
        int frames;
        // The writer itself failed (it stops where it is): only whole fragments stay.
        bool writerFailed;
        QStringList files;
        // No picture plays: the voice recorded until the failure is kept on its own.
        bool voiceOnly = false;
        // The side file holds no sound that plays (the disk filled before its first fragment).
        bool voiceTorn = false;
    };
    const QString voice = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice).m4a");
    const Case cases[] = {
        { "a sound writer, frames written", 30, false, { movie } },
        { "a failed writer, seconds of frames written", 100, true, { movie } },
        { "no picture written", 0, false, { voice }, true },
        { "no picture, and no voice that plays", 0, false, {}, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoppedSession stopped(c.frames, true);
        EXPECT_EQ(stopped.session.writer->videoFramesWritten(), c.frames);
        if (c.writerFailed)
            stopped.session.writer->cancelWriting();
        const ScreenRecordingFinisher::Closed closed = ScreenRecordingFinisher::closeAfterFailure(stopped.session);
        if (c.voiceTorn) {
            ASSERT_TRUE(QFile::resize(*stopped.session.microphonePath, 64));
        }
        const ScreenRecordingFinisher::Finished finished = ScreenRecordingFinisher::finishFile(stopped.session, closed);
        const std::optional<QString>& kept = finished.file;
        EXPECT_EQ(stopped.files(), c.files.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(kept.has_value(), !c.voiceOnly);
        EXPECT_EQ(finished.voiceFile.has_value(), c.voiceOnly && !c.voiceTorn);
        if (c.voiceOnly && !c.voiceTorn) {
            EXPECT_EQ(finished.voiceFile, stopped.folder.filePath(voice));
            EXPECT_GT(MediaProbe::bandLevel(stopped.folder.filePath(voice), 440), 0.03) << "the voice is in its file";
        }
        if (!kept)
            continue;
        const auto probed = MediaProbe::probe(*kept, true);
        ASSERT_TRUE(probed) << "the part written plays";
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
        EXPECT_GE(MediaProbe::videoPacketTimes(*probed).size(), c.writerFailed ? 30 : c.frames);
        EXPECT_TRUE(MediaProbe::decodesCleanly(*kept));
    }
}

TEST(ScreenRecordingFinisher, AVoiceKeptApartTakesAFreeNameAfterItsVideoAndReplacesNothing)
{
    struct Case {
        const char* name;
        QStringList present;
        QString kept;
    };
    const QString voice = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice).m4a");
    const Case cases[] = {
        { "a free name", {}, voice },
        { "the name taken", { voice }, QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice) (2).m4a") },
        { "two names taken", { voice, QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice) (2).m4a") },
            QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice) (3).m4a") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString video = folder.filePath(movie);
        const QString side = folder.filePath(QStringLiteral(".Quorlin Recording 2025-03-01 14.05.09-mic-1.m4a"));
        for (const QString& name : c.present + QStringList { movie, QFileInfo(side).fileName() }) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        EXPECT_EQ(ScreenRecordingFinisher::keepVoiceBeside(video, side), folder.filePath(c.kept));
        EXPECT_FALSE(QFileInfo::exists(side));
        QFile kept(folder.filePath(c.kept));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QFileInfo(side).fileName().toUtf8()) << "the voice is not what was kept";
        for (const QString& name : c.present) {
            QFile other(folder.filePath(name));
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
            EXPECT_EQ(other.readAll(), name.toUtf8()) << "a file of the user's was replaced";
        }
    }
}

TEST(ScreenRecordingFinisher, AVoiceThatCannotBeMixedInStaysBesideTheVideoUnderItsName)
{
    // The disk fails as the mixed file is written (no file may grow past half the recording).
    StoppedSession stopped(90, true);
    const ScreenRecordingFinisher::Closed closed = ScreenRecordingFinisher::closeWriters(stopped.session);
    ASSERT_TRUE(closed.finished);
    ScreenRecordingFinisher::Finished finished;
    {
        QuorlinTest::FileSizeLimit limit(QFileInfo(stopped.session.outputPath).size() / 2);
        ASSERT_TRUE(limit.applied());
        finished = ScreenRecordingFinisher::finishFile(stopped.session, closed);
    }
    EXPECT_EQ(finished.file, stopped.session.outputPath);
    const QString voice = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice).m4a");
    EXPECT_EQ(finished.voiceFile, stopped.folder.filePath(voice));
    EXPECT_EQ(finished.voiceFailure, MediaWriteFailure::fileWriteFailed);
    EXPECT_EQ(stopped.files(), QStringList({ voice, movie }).join(QStringLiteral(" | ")).toStdString());
    EXPECT_TRUE(MediaProbe::decodesCleanly(stopped.session.outputPath));
    EXPECT_GT(MediaProbe::bandLevel(stopped.folder.filePath(voice), 440), 0.03) << "the voice is not in its file";
}

TEST(ScreenRecordingFinisher, TheSumFilesOfAnEarlierMixCutShortGoAndNothingElse)
{
    StoppedSession stopped(30, true);
    const QString uuid = QStringLiteral("0F8E2C1A-5B7D-4E3F-9A6B-1C2D3E4F5A6B");
    const QString scratch = QStringLiteral(".Quorlin Recording 2020-01-01 10.00.00-mixing-%1.f32").arg(uuid);
    // A recording put aside by an earlier mix may be the only copy of it; a file of the user's
    // that only looks alike is theirs.
    const QStringList kept { QStringLiteral(".Quorlin Recording 2020-01-01 10.00.00-unmixed-%1.mp4").arg(uuid),
        QStringLiteral(".notes-mixing-1.f32"), QStringLiteral("sound-mixing-%1.f32").arg(uuid) };
    for (const QString& name : kept + QStringList { scratch }) {
        QFile file(stopped.folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, '\0'));
    }
    const ScreenRecordingFinisher::Closed closed = ScreenRecordingFinisher::closeWriters(stopped.session);
    ASSERT_TRUE(ScreenRecordingFinisher::finishFile(stopped.session, closed).file);
    QStringList left = kept + QStringList { movie };
    left.sort();
    EXPECT_EQ(stopped.files(), left.join(QStringLiteral(" | ")).toStdString());
}
