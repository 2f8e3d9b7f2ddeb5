// Recordings that did not finish, made as a killed recorder leaves them (fragmented files cut off
// in the middle of a fragment, a side file beside the video, a note nobody holds), are finished by
// the next start's recovery: the voice is in the video, a video without a picture is not kept
// while its voice is, the user is told in one sentence, and no hidden file is left.
#include "Recorder/MediaProbe.h"
#include "Recorder/RecordingJournal.h"

#include <QuorlinPlatform/Media/AudioMixdown.h>
#include <QuorlinRecordingKit/Recovery/RecordingRecovery.h>

#include <TestEnvironment.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString fragmented = QStringLiteral("frag_keyframe+empty_moov+default_base_moof");

// A fragmented H.264 recording of `seconds`, with a 440-Hz system sound, one fragment a second
// as the recorder writes it.
bool writeRecording(const QString& path, double seconds)
{
    return MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=320x240:rate=30:duration=%1").arg(seconds), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds), QStringLiteral("-c:v"),
        QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
        QStringLiteral("30"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
        QStringLiteral("aac"), QStringLiteral("-movflags"), fragmented, QStringLiteral("-frag_duration"),
        QStringLiteral("1000000"), QStringLiteral("-f"), QStringLiteral("mp4"), path });
}

// The microphone's side file: a 1000-Hz voice in a fragmented M4A.
bool writeVoice(const QString& path, double seconds)
{
    return MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds), QStringLiteral("-ac"),
        QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-movflags"), fragmented,
        QStringLiteral("-frag_duration"), QStringLiteral("1000000"), QStringLiteral("-f"), QStringLiteral("mp4"),
        path });
}

// The size of the boxes before the first fragment (the header a recorder writes at its start).
qint64 headerBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 at = 0;
    for (;;) {
        file.seek(at);
        const QByteArray header = file.read(8);
        if (header.size() < 8 || header.mid(4, 4) == "moof")
            return at;
        at += qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(header.constData()));
    }
}

// Cuts the file as a kill leaves it: in the middle of its last fragment, or (`headerOnly`) before
// its first.
bool cutAsKilled(const QString& path, bool headerOnly = false)
{
    QFile file(path);
    const qint64 size = file.size();
    return file.resize(headerOnly ? headerBytes(path) : size - 2000);
}

QStringList leftHiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden | QDir::System);
}

// Runs a recovery over the folder and its notes; the reports, once it is over.
std::optional<QList<RecordingRecovery::Report>> recover(const QString& journal, const QString& captures)
{
    RecordingRecovery recovery(journal, [captures] { return QStringList { captures }; });
    std::optional<QList<RecordingRecovery::Report>> reports;
    recovery.onFinished = [&](const QList<RecordingRecovery::Report>& told) { reports = told; };
    recovery.start();
    if (!recovery.isRunning())
        return QList<RecordingRecovery::Report>();
    if (!QuorlinTest::waitUntil([&] { return reports.has_value(); }, 120000))
        return std::nullopt;
    return reports;
}

struct Folders {
    QTemporaryDir root;
    QString captures() const { return root.filePath(QStringLiteral("captures")); }
    QString journal() const { return root.filePath(QStringLiteral("journal")); }
    QString video(const QString& stem = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09")) const
    {
        return QDir(captures()).filePath(stem + QStringLiteral(".mp4"));
    }
    QString side(const QString& kind, const QString& stem = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09"),
        const QString& extension = QStringLiteral("m4a")) const
    {
        return QDir(captures())
            .filePath(QStringLiteral(".%1-%2-0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.%3").arg(stem, kind, extension));
    }
    Folders() { QDir().mkpath(captures()); }
};

} // namespace

TEST(RecordingRecovery, AKilledRecordingGetsItsVoiceAndPlaysToItsLastWholeSecond)
{
    Folders f;
    ASSERT_TRUE(writeRecording(f.video(), 4.0) && cutAsKilled(f.video()));
    const QString mic = f.side(QStringLiteral("mic"));
    ASSERT_TRUE(writeVoice(mic, 4.0) && cutAsKilled(mic));
    ASSERT_FALSE(MediaProbe::decodesCleanly(f.video())) << "the fixture is not torn";
    // The recorder had noted it; its process is gone.
    ASSERT_TRUE(RecordingJournal(f.journal()).begin({ f.video(), mic }));

    const auto reports = recover(f.journal(), f.captures());
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 1);
    const RecordingRecovery::Report& report = reports->first();
    EXPECT_EQ(report.told, RecoveryPlanner::Told::videoWithVoice);
    EXPECT_EQ(report.video, f.video());
    EXPECT_EQ(RecordingRecovery::message(report),
        QStringLiteral("The recording that did not finish when Quorlin last ended is saved with its voice in “%1”.")
            .arg(f.video()));

    const auto probed = MediaProbe::probe(f.video());
    ASSERT_TRUE(probed);
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("video")).size(), 1);
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
    EXPECT_GT(MediaProbe::bandLevel(f.video(), 1000), 0.05) << "the voice is not in the video";
    EXPECT_GT(MediaProbe::bandLevel(f.video(), 440), 0.03) << "the system sound is lost";
    EXPECT_TRUE(MediaProbe::decodesCleanly(f.video())) << qPrintable(MediaProbe::decodeErrors(f.video()));
    EXPECT_TRUE(leftHiddenFiles(f.captures()).isEmpty())
        << qPrintable(leftHiddenFiles(f.captures()).join(QLatin1Char('|')));
    EXPECT_TRUE(QDir(f.journal()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Nothing is left to do at the start after.
    const auto again = recover(f.journal(), f.captures());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEmpty());
}

TEST(RecordingRecovery, WhatWasLeftIsFinishedAndTheUserToldInOneSentence)
{
    struct Case {
        const char* name;
        // Makes the leftovers in the folder; false when it could not.
        std::function<bool(const Folders&)> make;
        bool noted;
        RecoveryPlanner::Told told;
        // What the folder holds afterwards (visible names).
        QStringList left;
        // The sound the kept file must carry (0: none looked for).
        int frequency;
    };
    const QString stem = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09");
    const QString videoName = stem + QStringLiteral(".mp4");
    const QString voiceName = stem + QStringLiteral(" (voice).m4a");
    const Case cases[] = {
        { "killed in its first second with the microphone",
            [](const Folders& f) {
                return writeRecording(f.video(), 3.0) && cutAsKilled(f.video(), true)
                    && writeVoice(f.side(QStringLiteral("mic")), 2.0) && cutAsKilled(f.side(QStringLiteral("mic")));
            },
            true, RecoveryPlanner::Told::voiceOnly, { voiceName }, 1000 },
        { "killed in its first second without a voice on the disk",
            [](const Folders& f) { return writeRecording(f.video(), 3.0) && cutAsKilled(f.video(), true); }, true,
            RecoveryPlanner::Told::nothingKept, {}, 0 },
        { "a quit left its mix for the next start (a partial mix beside it)",
            [](const Folders& f) {
                QFile partial(f.side(QStringLiteral("mixed"), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09"),
                    QStringLiteral("mp4")));
                return writeRecording(f.video(), 3.0) && writeVoice(f.side(QStringLiteral("mic")), 3.0)
                    && partial.open(QIODevice::WriteOnly) && partial.write(QByteArray(5000, 'x')) == 5000;
            },
            true, RecoveryPlanner::Told::videoWithVoice, { videoName }, 1000 },
        { "killed between the mix's two moves",
            [](const Folders& f) {
                return writeRecording(
                           f.side(QStringLiteral("unmixed"), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09"),
                               QStringLiteral("mp4")),
                           3.0)
                    && writeRecording(
                        f.side(QStringLiteral("mixed"), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09"),
                            QStringLiteral("mp4")),
                        3.0)
                    && writeVoice(f.side(QStringLiteral("mic")), 3.0);
            },
            true, RecoveryPlanner::Told::videoWithVoice, { videoName }, 1000 },
        { "an earlier version's recording killed, without a note",
            [](const Folders& f) {
                return writeRecording(f.video(), 3.0) && cutAsKilled(f.video())
                    && writeVoice(f.side(QStringLiteral("mic")), 3.0);
            },
            false, RecoveryPlanner::Told::videoWithVoice, { videoName }, 1000 },
        { "leftovers of an earlier version's mix beside a finished recording",
            [](const Folders& f) {
                QFile scratch(f.side(QStringLiteral("mixing"), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09"),
                    QStringLiteral("f32")));
                return writeRecording(f.video(), 2.0) && scratch.open(QIODevice::WriteOnly)
                    && scratch.write(QByteArray(4000, '\0')) == 4000;
            },
            false, RecoveryPlanner::Told::nothing, { videoName }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        ASSERT_TRUE(c.make(f));
        // A file of the user's beside it, hidden or not, is never touched.
        for (const QString& name :
            { QStringLiteral(".notes.txt"), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (2).mp4") }) {
            QFile own(QDir(f.captures()).filePath(name));
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            own.write("mine");
        }
        const QString mic = f.side(QStringLiteral("mic"));
        if (c.noted) {
            ASSERT_TRUE(RecordingJournal(f.journal())
                            .begin({ f.video(), QFileInfo::exists(mic) ? std::optional<QString>(mic) : std::nullopt }));
        }

        const auto reports = recover(f.journal(), f.captures());
        ASSERT_TRUE(reports);
        if (c.told == RecoveryPlanner::Told::nothing) {
            EXPECT_TRUE(reports->isEmpty());
        } else {
            ASSERT_EQ(reports->size(), 1);
            EXPECT_EQ(reports->first().told, c.told);
            const QString sentence = RecordingRecovery::message(reports->first());
            EXPECT_FALSE(sentence.isEmpty());
            EXPECT_FALSE(sentence.contains(QLatin1Char('\n'))) << qPrintable(sentence);
            EXPECT_TRUE(sentence.endsWith(QLatin1Char('.'))) << qPrintable(sentence);
            const QString named
                = c.told == RecoveryPlanner::Told::voiceOnly ? QDir(f.captures()).filePath(voiceName) : f.video();
            EXPECT_TRUE(sentence.contains(named)) << qPrintable(sentence);
        }
        QStringList left = QDir(f.captures()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll(QStringLiteral(".notes.txt"));
        left.removeAll(QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (2).mp4"));
        EXPECT_EQ(left, c.left);
        EXPECT_TRUE(QDir(f.journal()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        if (c.frequency > 0) {
            const QString kept = QDir(f.captures()).filePath(c.left.first());
            EXPECT_GT(MediaProbe::bandLevel(kept, c.frequency), 0.05) << qPrintable(kept);
            EXPECT_TRUE(MediaProbe::decodesCleanly(kept)) << qPrintable(MediaProbe::decodeErrors(kept));
        }
        QFile own(QDir(f.captures()).filePath(QStringLiteral(".notes.txt")));
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), QByteArray("mine"));
    }
}

TEST(RecordingRecovery, ARecordingUnderWayIsLeftAloneAndAnUnfinishedOneIsNotListedUntilSettled)
{
    Folders f;
    const QString mic = f.side(QStringLiteral("mic"));
    ASSERT_TRUE(writeRecording(f.video(), 2.0) && writeVoice(mic, 2.0));
    QFile::copy(f.video(), f.video() + QStringLiteral(".before"));
    // Held by a running recorder (this process's, or another instance's).
    const std::unique_ptr<RecordingJournal::Entry> running = RecordingJournal(f.journal()).begin({ f.video(), mic });
    ASSERT_TRUE(running);
    const auto reports = recover(f.journal(), f.captures());
    ASSERT_TRUE(reports);
    EXPECT_TRUE(reports->isEmpty());
    EXPECT_TRUE(QFileInfo::exists(mic)) << "the running recording's side file was taken";
    EXPECT_EQ(QFileInfo(f.video()).size(), QFileInfo(f.video() + QStringLiteral(".before")).size());
}

TEST(RecordingRecovery, AMixCalledOffIsLeftWholeForTheNextStart)
{
    Folders f;
    const QString mic = f.side(QStringLiteral("mic"));
    ASSERT_TRUE(writeRecording(f.video(), 30.0) && writeVoice(mic, 30.0));
    const qint64 videoBytes = QFileInfo(f.video()).size();
    ASSERT_TRUE(RecordingJournal(f.journal()).begin({ f.video(), mic }));
    {
        RecordingRecovery recovery(f.journal(), [&f] { return QStringList { f.captures() }; });
        bool over = false;
        recovery.onFinished = [&](const QList<RecordingRecovery::Report>&) { over = true; };
        recovery.start();
        EXPECT_TRUE(recovery.isPending(f.video())) << "an unfinished recording would be listed";
        // The quit that cannot wait: what is under way stops.
        recovery.leaveForNextStart();
        recovery.wait();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return over; }));
    }
    EXPECT_TRUE(QFileInfo::exists(mic));
    EXPECT_EQ(QFileInfo(f.video()).size(), videoBytes);
    for (const QString& name : leftHiddenFiles(f.captures()))
        EXPECT_FALSE(name.contains(QStringLiteral("-mixed-")) || name.contains(QStringLiteral("-unmixed-")))
            << qPrintable(name);
    // The next start finishes it.
    const auto reports = recover(f.journal(), f.captures());
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 1);
    EXPECT_EQ(reports->first().told, RecoveryPlanner::Told::videoWithVoice);
    EXPECT_TRUE(leftHiddenFiles(f.captures()).isEmpty());
    EXPECT_GT(MediaProbe::bandLevel(f.video(), 1000), 0.05);
}
