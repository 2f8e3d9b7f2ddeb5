// The voice-memo commands of the controller over a scripted microphone: the published state
// through start, pause, resume and stop, the toasts, the memo's name, and what follows a memo that
// ended well, lost its volume change, or failed.
#include <QuorlinApp/Recording/MicrophoneAccessCheck.h>
#include <QuorlinApp/Recording/VoiceMemoCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {

struct VoiceRig {
    QTemporaryDir dir;
    AppSettings settings;
    MicrophoneAccessCheck microphone { settings };
    FakeAudioCaptureSource* source = nullptr;
    std::optional<VoiceMemoGainProcessor::Outcome> gainOutcome;
    std::unique_ptr<VoiceMemoCommands> commands;
    QStringList toasts;
    QStringList recents;
    QStringList trims;
    bool permission = true;
    std::function<void()> retry;
    // Now on the capture clock; feed() hands over the samples taken until now and moves it on.
    double now = 1000.0;

    VoiceRig()
    {
        // The settings are stored: each rig starts from the same values.
        settings.setRecordingAudioDeviceUID(QStringLiteral("mic"));
        settings.setVoiceRecordingQuality(VoiceRecordingQuality::high);
        settings.setVoiceRecordingGain(1.0);
        settings.setIsRecording(false);
        VoiceMemoRecorder::Environment environment;
        environment.clock = [this] { return now; };
        environment.devices = [] {
            return QList<AudioCaptureSource::Device> { { QStringLiteral("mic"), QStringLiteral("Mic"), false } };
        };
        environment.makeSource = [this] {
            auto fake = std::make_unique<FakeAudioCaptureSource>();
            source = fake.get();
            return std::unique_ptr<AudioCaptureSource>(std::move(fake));
        };
        environment.gainPass = [this](double, const QString&, VoiceRecordingQuality) {
            return gainOutcome.value_or(VoiceMemoGainProcessor::Outcome {});
        };
        commands = std::make_unique<VoiceMemoCommands>(settings, microphone, environment);
        VoiceMemoCommands::Hooks& hooks = commands->hooks;
        hooks.showToast = [this](const QString& text) { toasts.append(text); };
        hooks.refreshRecentCapturesNowAndSoon = [this](const QString& path) { recents.append(path); };
        hooks.openTrim = [this](const QString& path) { trims.append(path); };
        hooks.captureDirectory = [this] { return dir.path(); };
        hooks.now = [] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); };
        hooks.ensureMicrophonePermission = [this](std::function<void()> again) {
            retry = std::move(again);
            return permission;
        };
    }

    void feed(double seconds)
    {
        const int rate = source->captureRate();
        std::vector<float> samples(size_t(rate * seconds) * 2);
        for (size_t i = 0; i < samples.size() / 2; ++i)
            samples[2 * i] = samples[2 * i + 1] = float(0.3 * std::sin(i * 0.13));
        source->deliver(samples.data(), qsizetype(samples.size() / 2), now);
        now += seconds;
    }

    bool idle() const
    {
        return !settings.isVoiceRecording() && !settings.isVoiceRecordingPaused()
            && !settings.voiceRecordingStartDate();
    }
};

const QString memoName = QStringLiteral("Quorlin Voice 2026-03-03 14.05.09.m4a");

} // namespace

TEST(VoiceMemoCommands, StartPauseResumeStopFollowTheStateTable)
{
    VoiceRig rig;
    rig.settings.setRecordingAudioDeviceUID(std::nullopt);
    EXPECT_EQ(QFileInfo(rig.commands->defaultVoiceMemoPath()).fileName(), memoName);

    // Pause without a memo does nothing and says nothing.
    rig.commands->togglePauseVoiceRecordingFromPanel();
    EXPECT_TRUE(rig.toasts.isEmpty());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rig.toasts.clear();
        rig.commands->toggleVoiceRecordingFromPanel();
        EXPECT_EQ(rig.settings.recordingAudioDeviceUID(), QStringLiteral("default"));
        EXPECT_TRUE(rig.settings.isVoiceRecording());
        EXPECT_FALSE(rig.settings.isVoiceRecordingPaused());
        const auto started = rig.settings.voiceRecordingStartDate();
        ASSERT_TRUE(started);
        rig.feed(0.5);
        rig.commands->togglePauseVoiceRecordingFromPanel();
        EXPECT_TRUE(rig.settings.isVoiceRecordingPaused());
        EXPECT_TRUE(rig.commands->recorder().isPaused());
        rig.commands->togglePauseVoiceRecordingFromPanel();
        EXPECT_FALSE(rig.settings.isVoiceRecordingPaused());
        rig.commands->togglePauseVoiceRecordingFromPanel();
        EXPECT_EQ(rig.settings.voiceRecordingStartDate(), started);
        // Stop while paused: the end report resets everything.
        rig.commands->toggleVoiceRecordingFromPanel();
        EXPECT_TRUE(rig.settings.isVoiceRecording());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return rig.idle(); }));
        EXPECT_EQ(rig.toasts,
            QStringList({ QStringLiteral("Voice recording started"), QStringLiteral("Voice recording paused"),
                QStringLiteral("Voice recording resumed"), QStringLiteral("Voice recording paused"),
                QStringLiteral("Voice recording saved") }));
    }
    // Same second, two memos, two files.
    ASSERT_EQ(rig.trims.size(), 2);
    EXPECT_EQ(QFileInfo(rig.trims[0]).fileName(), memoName);
    EXPECT_EQ(QFileInfo(rig.trims[1]).fileName(), QStringLiteral("Quorlin Voice 2026-03-03 14.05.09 (2).m4a"));
    EXPECT_EQ(rig.recents, rig.trims);
    EXPECT_EQ(rig.settings.recordingAudioDeviceUID(), QStringLiteral("default"));
}

TEST(VoiceMemoCommands, RefusalsAndFailuresLeaveTheStateIdle)
{
    // A screen recording runs: refused with a toast.
    {
        VoiceRig rig;
        rig.settings.setIsRecording(true);
        rig.commands->toggleVoiceRecordingFromPanel();
        EXPECT_TRUE(rig.idle());
        EXPECT_EQ(rig.toasts, QStringList { QStringLiteral("Voice recording can't start during screen recording.") });
    }
    // The microphone check stops the start; its retry starts it once allowed.
    {
        VoiceRig rig;
        rig.permission = false;
        rig.commands->toggleVoiceRecordingFromPanel();
        EXPECT_TRUE(rig.idle());
        ASSERT_TRUE(rig.retry);
        rig.permission = true;
        rig.retry();
        EXPECT_TRUE(rig.settings.isVoiceRecording());
    }
    // The chosen microphone is not there.
    {
        VoiceRig rig;
        rig.settings.setRecordingAudioDeviceUID(QStringLiteral("usb-unplugged"));
        rig.commands->toggleVoiceRecordingFromPanel();
        EXPECT_TRUE(rig.idle());
        EXPECT_EQ(
            rig.toasts, QStringList { QStringLiteral("Couldn't start voice recording: No microphone was found.") });
    }
    // Nothing recorded: the file goes, no trim editor.
    {
        VoiceRig rig;
        rig.commands->toggleVoiceRecordingFromPanel();
        ASSERT_TRUE(rig.commands->recorder().outputPath());
        const QString path = *rig.commands->recorder().outputPath();
        rig.commands->toggleVoiceRecordingFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return rig.idle(); }));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(rig.trims.isEmpty());
        EXPECT_TRUE(rig.toasts.last().startsWith(QStringLiteral("Couldn't save voice recording: ")));
    }
}

TEST(VoiceMemoCommands, AMemoWhoseVolumeChangeFailedIsKeptAndOpened)
{
    VoiceRig rig;
    rig.settings.setVoiceRecordingGain(2.0);
    rig.gainOutcome = VoiceMemoGainProcessor::Outcome { QStringLiteral("disk full"), std::nullopt };
    rig.commands->toggleVoiceRecordingFromPanel();
    ASSERT_TRUE(rig.commands->recorder().outputPath());
    const QString path = *rig.commands->recorder().outputPath();
    rig.feed(0.5);
    rig.commands->toggleVoiceRecordingFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        rig.commands->recorder().waitForGainPasses();
        return !rig.trims.isEmpty();
    }));
    EXPECT_TRUE(rig.idle());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(rig.trims, QStringList { path });
    EXPECT_EQ(rig.recents, QStringList { path });
    EXPECT_EQ(rig.toasts.last(), QStringLiteral("Voice recording saved without the volume change: disk full"));
}

TEST(VoiceMemoCommands, QuitFinishesARunningMemo)
{
    VoiceRig rig;
    rig.commands->toggleVoiceRecordingFromPanel();
    ASSERT_TRUE(rig.commands->recorder().outputPath());
    const QString path = *rig.commands->recorder().outputPath();
    rig.feed(1.0);
    rig.commands->finishBeforeQuit();
    EXPECT_TRUE(rig.idle());
    EXPECT_FALSE(rig.commands->recorder().isRecording());
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

TEST(MicrophoneAccessCheck, SaysWhatIsMissingAndTurnMicOffClearsTheDevice)
{
    using Missing = MicrophoneAccessCheck::Missing;
    const QList<AudioCaptureSource::Device> sources { { QStringLiteral("mic"), QStringLiteral("Mic"), false },
        { QStringLiteral("sysaudio.monitor"), QStringLiteral("Monitor"), true } };
    const QList<AudioCaptureSource::Device> monitorsOnly { sources[1] };
    const struct {
        std::optional<QString> selected;
        std::optional<QList<AudioCaptureSource::Device>> sources;
        Missing missing;
    } cases[] = {
        { std::nullopt, std::nullopt, Missing::nothing },
        { QStringLiteral("default"), sources, Missing::nothing },
        { QStringLiteral("mic"), sources, Missing::nothing },
        { QStringLiteral("mic"), std::nullopt, Missing::soundServer },
        { QStringLiteral("usb-gone"), sources, Missing::microphone },
        { QStringLiteral("sysaudio.monitor"), sources, Missing::microphone },
        { QStringLiteral("default"), monitorsOnly, Missing::microphone },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrophoneAccessCheck::missing(c.selected, c.sources), c.missing) << c.selected.value_or("none").toStdString();

    AppSettings settings;
    settings.setRecordingAudioDeviceUID(QStringLiteral("usb-gone"));
    QList<QuorlinAlert> alerts;
    int response = QuorlinAlert::secondButtonReturn;
    int opened = 0;
    MicrophoneAccessCheck check(settings);
    check.hooks.sources = [&] { return std::optional(sources); };
    check.hooks.runAlert = [&](const QuorlinAlert& alert) {
        alerts << alert;
        return response;
    };
    check.hooks.openSettings = [&] { ++opened; };
    response = QuorlinAlert::firstButtonReturn;
    EXPECT_FALSE(check.ensure());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(settings.recordingAudioDeviceUID(), QStringLiteral("usb-gone"));
    response = QuorlinAlert::secondButtonReturn;
    EXPECT_FALSE(check.ensure());
    EXPECT_FALSE(settings.recordingAudioDeviceUID());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[0].text.startsWith(QStringLiteral("The chosen microphone is not connected.")));
    EXPECT_EQ(alerts[0].buttons,
        QStringList({ QStringLiteral("Open Settings"), QStringLiteral("Turn Mic Off"), QStringLiteral("Cancel") }));
    // Off: nothing to check, and no alert.
    EXPECT_TRUE(check.ensure());
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(MicrophoneAccessCheck::alertFor(Missing::soundServer).text.startsWith(QStringLiteral("No sound server")));
}
