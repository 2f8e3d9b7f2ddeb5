#pragma once

// A PulseAudio server of the test's own, on a runtime folder of its own (as
// scripts/with-services.sh starts the shared one), that the test starts late, kills and starts
// again: a sound server that comes after the application, dies mid-recording and comes back.

#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class PrivateSoundServer {
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer() { kill(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // What PULSE_SERVER names to reach it (nothing answers there until start()).
    QString address() const { return QStringLiteral("unix:") + runtime_.path() + QStringLiteral("/pulse/native"); }

    // Starts the server with a system-audio null sink "sysaudio" that plays a sine of
    // `toneFrequency` Hz (none for 0) and a virtual microphone `microphone` (fed by another null
    // sink); true once it answers, within 30 s.
    bool start(int toneFrequency, const QString& microphone = QStringLiteral("mic"))
    {
        kill();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"), QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
            QStringLiteral("module-null-sink sink_name=sysaudio"), QStringLiteral("-L"),
            QStringLiteral("module-null-sink sink_name=micfeed"), QStringLiteral("-L"),
            QStringLiteral("module-remap-source master=micfeed.monitor source_name=") + microphone };
        if (toneFrequency > 0)
            arguments << QStringLiteral("-L") << QStringLiteral("module-sine sink=sysaudio frequency=%1").arg(toneFrequency);
        server_.start(QStringLiteral("pulseaudio"), arguments);
        if (!server_.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
            return false;
        const bool answers = QuorlinTest::waitUntil([this] { return pactl({ QStringLiteral("info") }).has_value(); });
        if (answers) {
            pactl({ QStringLiteral("set-default-sink"), QStringLiteral("sysaudio") });
            pactl({ QStringLiteral("set-default-source"), microphone });
        }
        return answers;
    }

    // Ends the server at once, as a crash would (its socket stays behind).
    void kill()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.kill();
        server_.waitForFinished(QuorlinTest::loadedMachineCeilingMs);
    }

    bool isRunning() const { return server_.state() == QProcess::Running; }

    // `pactl` on this server; nothing when it does not answer.
    std::optional<QString> pactl(const QStringList& arguments) const
    {
        QProcess process;
        process.start(QStringLiteral("pactl"), QStringList { QStringLiteral("-s"), address() } + arguments);
        if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private:
    QTemporaryDir runtime_ { QDir::tempPath() + QStringLiteral("/quorlin-sound-XXXXXX") };
    QProcess server_;
};

// While it lives, this process's own connections to a sound server go to `address` (PULSE_SERVER);
// the variable is put back as it was after.
class SoundServerAddress {
public:
    explicit SoundServerAddress(const QString& address)
        : had_(qEnvironmentVariableIsSet("PULSE_SERVER"))
        , old_(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address.toUtf8());
    }
    ~SoundServerAddress()
    {
        if (had_)
            qputenv("PULSE_SERVER", old_);
        else
            qunsetenv("PULSE_SERVER");
    }
    SoundServerAddress(const SoundServerAddress&) = delete;
    SoundServerAddress& operator=(const SoundServerAddress&) = delete;

private:
    bool had_;
    QByteArray old_;
};
