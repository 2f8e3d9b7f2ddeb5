// Replay that cannot sound, in the window as the teacher has it: with no sound server answering,
// or with a session whose audio cannot be read, the window says so once, in the interface
// language, and the pictures play on the clock alone.
#include <QuorlinLectureKit/Replay/ReplaySoundNotice.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>
#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>

#include "InterfaceLanguageScope.h"
#include "PrivateSoundServer.h"
#include "Replay/ReplayFolderStorage.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(SessionReplaySilent, AReplayThatCannotSoundSaysSoOnceAndItsPicturesPlay)
{
    struct Case {
        const char* name;
        AppLanguage language;
        bool soundServer;
        bool readableAudio;
        MediaPlaybackEngine::SoundFailure reason;
        const char* said;
    };
    const Case cases[] = {
        { "no sound server", AppLanguage::korean, false, true, MediaPlaybackEngine::SoundFailure::noOutput,
            "소리 없이 재생합니다: 소리를 낼 출력 장치(사운드 서버)가 응답하지 않아요." },
        { "no sound server", AppLanguage::khmer, false, true, MediaPlaybackEngine::SoundFailure::noOutput,
            "កំពុងចាក់ដោយគ្មានសំឡេង៖ គ្មានឧបករណ៍បញ្ចេញសំឡេង (ម៉ាស៊ីនមេសំឡេង) ឆ្លើយតបទេ។" },
        { "unreadable audio", AppLanguage::english, true, false, MediaPlaybackEngine::SoundFailure::unreadable,
            "Playing without sound: this session's audio file cannot be read." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceLanguageScope language(c.language);
        // Nothing answers at a private server's address until it is started.
        PrivateSoundServer nowhere;
        const QByteArray server = qgetenv("PULSE_SERVER");
        const auto restore = qScopeGuard([&] {
            if (server.isNull())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", server);
        });
        if (!c.soundServer)
            qputenv("PULSE_SERVER", nowhere.address().toUtf8());
        QStringList log;
        const QuorlinLogSink previous = setQuorlinLogSink([&](const QString& line) { log << line; });
        const auto unhook = qScopeGuard([&] { setQuorlinLogSink(previous); });

        QTemporaryDir dir;
        FolderStorage storage;
        storage.folder = dir.path();
        const QString audio = dir.filePath(QStringLiteral("lesson.wav"));
        if (c.readableAudio) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("sine=f=440:d=4"), audio });
            ASSERT_TRUE(ffmpeg.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && ffmpeg.exitCode() == 0);
        } else {
            QFile file(audio);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("RIFF").append(QByteArray(4000, '\x5a')));
        }
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.audioFile = QStringLiteral("lesson.wav");
        session.events = { { 0.0, SessionEvent::slideChanged(0) }, { 1.0, SessionEvent::slideChanged(1) },
            { 4.0, SessionEvent::slideChanged(1) } };
        const QString json = dir.filePath(QStringLiteral("lesson.json"));
        ASSERT_TRUE(session.write(json));

        SessionReplayWindow window(
            storage, std::nullopt, nullptr, [] { return std::make_unique<DecodedAudioPlaybackEngine>(); });
        window.show();
        SessionReplayView& view = window.view();
        SessionReplayModel& model = view.model();
        int told = 0;
        QObject::connect(&model, &SessionReplayModel::silentReasonChanged, [&] { told += model.silentReason() ? 1 : 0; });
        view.openExternalURL(QUrl::fromLocalFile(json));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.session() && told > 0; }));
        EXPECT_EQ(model.silentReason(), c.reason);
        ReplaySoundNotice* notice = view.soundNotice();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return notice->isVisible(); }));
        EXPECT_EQ(notice->text()->text(), QString::fromUtf8(c.said));
        QApplication::processEvents();
        EXPECT_TRUE(notice->text()->showsWholeText());
        const QRect toolbar(view.toolbar()->mapTo(&view, QPoint()), view.toolbar()->size());
        EXPECT_FALSE(QRect(notice->mapTo(&view, QPoint()), notice->size()).intersects(toolbar));

        // The pictures play on the clock: past the second page's start, and on, with play, a
        // seek and a second play; the window said it once.
        EXPECT_EQ(model.currentDrawingSnapshot().slideIndex, 0);
        model.play();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.currentTime() > 1.5; })) << model.currentTime();
        EXPECT_EQ(model.currentDrawingSnapshot().slideIndex, 1);
        model.pause();
        model.seek(0.2);
        model.play();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.currentTime() > 0.8; }));
        model.pause();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(log.filter(QStringLiteral("Quorlin Replay: playing without sound")).size(), 1) << qPrintable(log.join('\n'));
        notice->closeButton()->click();
        EXPECT_FALSE(notice->isVisible());
    }
}
