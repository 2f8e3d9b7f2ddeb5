#pragma once

// A tone played into a sink of the test's sound server (scripts/with-services.sh), and the
// sound server's own command line.

#include "TestEnvironment.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// What `pactl` with these arguments prints, trimmed; empty when it fails or takes longer than a
// busy machine's ceiling.
inline QString pactlOutput(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A sine of half the full scale played into `sink` for as long as the object lives. The sound
// server plays it itself, from the end of the constructor: a player process of its own took
// seconds to reach the server on a busy machine, and a recording started before that heard
// nothing of it.
class SoundServerTone {
public:
    SoundServerTone(const QString& sink, int frequency)
        : module_(pactlOutput({ QStringLiteral("load-module"), QStringLiteral("module-sine"),
              QStringLiteral("sink=") + sink, QStringLiteral("frequency=%1").arg(frequency) }))
    {
    }
    ~SoundServerTone()
    {
        if (!module_.isEmpty())
            pactlOutput({ QStringLiteral("unload-module"), module_ });
    }
    SoundServerTone(const SoundServerTone&) = delete;
    SoundServerTone& operator=(const SoundServerTone&) = delete;
    bool playing() const { return !module_.isEmpty(); }

private:
    QString module_;
};
