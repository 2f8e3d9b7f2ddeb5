#pragma once

// What the system sink ("sysaudio" of scripts/with-services.sh) plays, recorded from its monitor
// as 16 kHz mono for as long as the object lives, with the measures the replay tests take: loudness,
// where sound starts and stops, and which tone of a "tone a second" fixture sounds.

#include "TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

class SinkMonitorRecording {
public:
    static constexpr int rate = 16000;

    // The tone of second `k` of a fixture made from toneSource().
    // (100 Hz apart, so that a minute of tones stays well below the recording's 8 kHz).
    static double toneFrequency(int k) { return 400.0 + 100.0 * k; }
    // An FFmpeg lavfi source of `seconds` seconds, one tone a second.
    static QString toneSource(int seconds)
    {
        return QStringLiteral("aevalsrc=0.5*sin(2*PI*(400+100*floor(t))*t):s=48000:d=%1").arg(seconds);
    }

    explicit SinkMonitorRecording(const QProcessEnvironment& environment)
    {
        // parec writes into a file rather than a pipe: a pipe holds two seconds, and while this
        // process waits for something else (a screenshot, xdotool) parec would stop reading and
        // the sound server keep the rest, so that the recording fell behind by as much.
        file_.setFileName(folder_.filePath(QStringLiteral("monitor.raw")));
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(file_.fileName());
        process_.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), QStringLiteral("sysaudio.monitor"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate),
                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20") });
        process_.waitForStarted();
        file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~SinkMonitorRecording()
    {
        process_.kill();
        process_.waitForFinished();
    }

    // Samples recorded so far (the monitor delivers silence too, so this is a clock of its own):
    // the mark of this moment. parec writes into a file as the monitor delivers, whatever this
    // process is doing, so the mark is behind the moment by parec's own few milliseconds only; a
    // mark can be early, never late (a late one would miss the start of the sound after it).
    qsizetype now()
    {
        pull();
        return bytes_.size() / 2;
    }
    // Where the recorded data ends (the same count).
    qsizetype recorded() { return now(); }
    double sample(qsizetype i) const
    {
        qint16 value = 0;
        std::memcpy(&value, bytes_.constData() + 2 * i, 2);
        return value / 32768.0;
    }
    double rms(qsizetype from, qsizetype count) const
    {
        double sum = 0;
        for (qsizetype i = from; i < from + count; ++i)
            sum += sample(i) * sample(i);
        return std::sqrt(sum / std::max<qsizetype>(1, count));
    }
    static constexpr qsizetype window = rate / 100;
    bool loud(qsizetype from) const { return rms(from, window) > 0.05; }

    // The first 10 ms window from `from` on that holds sound.
    std::optional<qsizetype> onset(qsizetype from)
    {
        const qsizetype end = recorded();
        for (qsizetype i = from; i + window <= end; i += window / 2) {
            if (loud(i))
                return i;
        }
        return std::nullopt;
    }
    // The first place from `from` on where sound holds for `count` samples without a break (10-ms
    // windows, half a window apart).
    std::optional<qsizetype> held(qsizetype from, qsizetype count)
    {
        const qsizetype end = recorded();
        for (qsizetype i = from; i + count <= end; i += window / 2) {
            bool holds = true;
            for (qsizetype j = i; j + window <= i + count && holds; j += window / 2)
                holds = loud(j);
            if (holds)
                return i;
        }
        return std::nullopt;
    }
    // The first 100 ms window from `from` on that is silent.
    std::optional<qsizetype> silence(qsizetype from)
    {
        const qsizetype end = recorded();
        for (qsizetype i = from; i + 10 * window <= end; i += window) {
            if (rms(i, 10 * window) < 0.005)
                return i;
        }
        return std::nullopt;
    }
    // Which second of the fixture's audio sounds in the 60 ms from `from` (Goertzel power at each
    // tone's frequency).
    int toneAt(int toneCount, qsizetype from) const
    {
        const qsizetype count = 6 * window;
        int best = -1;
        double bestPower = 0;
        for (int k = 0; k < toneCount; ++k) {
            const double w = 2 * M_PI * toneFrequency(k) / rate;
            double s1 = 0, s2 = 0;
            for (qsizetype i = from; i < from + count; ++i) {
                const double s0 = sample(i) + 2 * std::cos(w) * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
            if (power > bestPower) {
                bestPower = power;
                best = k;
            }
        }
        return best;
    }
    bool has(qsizetype from, qsizetype count) { return recorded() >= from + count; }

    // The first loud place from `from` on where the second sounding is within one of `expected`,
    // as heard so far; `lastHeard` keeps the last second looked at.
    std::optional<qsizetype> toneNear(int toneCount, qsizetype from, int expected, int& lastHeard)
    {
        const qsizetype end = recorded();
        for (qsizetype i = from; i + 6 * window <= end; i += window) {
            if (loud(i) && std::abs((lastHeard = toneAt(toneCount, i)) - expected) <= 1)
                return i;
        }
        return std::nullopt;
    }
    // The second that sounded last before the sound stopped after `from`; nothing while it goes on.
    std::optional<int> lastToneBeforeSilence(int toneCount, qsizetype from)
    {
        const std::optional<qsizetype> quiet = silence(from);
        if (!quiet)
            return std::nullopt;
        return toneAt(toneCount, std::max(from, *quiet - window * 8));
    }

    bool started()
    {
        return QuorlinTest::waitUntil([&] { return recorded() > rate / 10; });
    }

private:
    // Reads what parec has written since.
    void pull()
    {
        if (!file_.isOpen())
            file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Whole samples only: parec may be half way through writing one.
        bytes_ += file_.read(std::max<qint64>(0, file_.size() - file_.pos()) & ~qint64(1));
    }

    QTemporaryDir folder_;
    QFile file_;
    QProcess process_;
    QByteArray bytes_;
};

