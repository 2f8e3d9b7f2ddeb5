// From a press of Play in the replay window to sound on the system sink (goal: at most 300 ms,
// every time), through the real sound server: run it under scripts/with-services.sh, which
// starts PulseAudio with the "sysaudio" sink whose monitor this program records.
//
// The session's audio holds a tone a second; the replay model (with the player the application
// uses) is loaded as the window loads it, and each iteration seeks somewhere while paused (as a
// click on the time bar does), waits for the seek's short burst of sound to pass, then plays and
// waits for sound on the monitor. The time is taken when the monitor's recording holding the
// first loud 10 ms arrives here, so it includes the recording's own delay (a fragment of 20 ms):
// the figure is an upper bound of what a listener hears.
// - firstPlay: the first play after the session was opened (p50/max over fresh loads);
// - playAfterSeek: plays after a seek, a pause before each (p50/p99/max).
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include "DeckFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int toneSeconds = 30;
constexpr int rate = 16000;
constexpr int window = rate / 100;

// The system sink's monitor, 16 kHz mono, read as it arrives.
class Monitor {
public:
    Monitor()
    {
        process_.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), QStringLiteral("sysaudio.monitor"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
                QStringLiteral("--latency-msec=20") });
        process_.waitForStarted();
    }
    ~Monitor()
    {
        process_.kill();
        process_.waitForFinished();
    }
    // Reads what has arrived (waiting at most `ms` for more).
    void read(int ms)
    {
        process_.waitForReadyRead(ms);
        bytes_ += process_.readAllStandardOutput();
    }
    qsizetype size() const { return bytes_.size() / 2; }
    bool loud(qsizetype from) const
    {
        double sum = 0;
        for (qsizetype i = from; i < from + window; ++i) {
            qint16 value = 0;
            std::memcpy(&value, bytes_.constData() + 2 * i, 2);
            sum += (value / 32768.0) * (value / 32768.0);
        }
        return std::sqrt(sum / window) > 0.05;
    }
    // Whether the 10 ms windows from `from` to the end hold sound.
    std::optional<qsizetype> onset(qsizetype from) const
    {
        for (qsizetype i = from; i + window <= size(); i += window / 2) {
            if (loud(i))
                return i;
        }
        return std::nullopt;
    }
    // Waits until 200 ms in a row are silent.
    bool waitForSilence(int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        qsizetype quietFrom = size();
        while (timer.elapsed() < timeoutMs) {
            read(10);
            QCoreApplication::processEvents();
            for (qsizetype i = quietFrom; i + window <= size(); i += window) {
                if (loud(i))
                    quietFrom = i + window;
            }
            if (size() - quietFrom >= rate / 5)
                return true;
        }
        return false;
    }

private:
    QProcess process_;
    QByteArray bytes_;
};

struct SoundFixture {
    QTemporaryDir dir;
    QString json;

    SoundFixture()
    {
        DeckFixtures::run(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("aevalsrc=0.5*sin(2*PI*(400+150*floor(t))*t):s=48000:d=%1").arg(toneSeconds),
                QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                dir.filePath(QStringLiteral("lesson.m4a")) });
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
        session.audioFile = QStringLiteral("lesson.m4a");
        session.events
            = { { 0.0, SessionEvent::slideChanged(0) }, { double(toneSeconds), SessionEvent::slideChanged(1) } };
        json = dir.filePath(QStringLiteral("lesson.json"));
        session.write(json);
    }
};

SoundFixture& fixture()
{
    static SoundFixture made;
    return made;
}

bool pump(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::unique_ptr<SessionReplayModel> loadedModel()
{
    auto model = std::make_unique<SessionReplayModel>(nullptr, [] { return DecodedAudioPlaybackEngine::create(); });
    model->load(QUrl::fromLocalFile(fixture().json));
    if (!pump([&] { return model->audioPlayer() && model->audioPlayer()->duration() > 0; }))
        return nullptr;
    return model;
}

// Plays and answers the milliseconds until sound arrives from the monitor, or nothing.
std::optional<double> playAndListen(SessionReplayModel& model, Monitor& monitor)
{
    monitor.read(0);
    const qsizetype mark = monitor.size();
    QElapsedTimer timer;
    timer.start();
    model.play();
    while (timer.elapsed() < 30000) {
        monitor.read(2);
        QCoreApplication::processEvents();
        if (monitor.onset(mark))
            return timer.nsecsElapsed() / 1e6;
    }
    return std::nullopt;
}

void report(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
    state.counters["goal_ms"] = 300;
}

void firstPlay(benchmark::State& state)
{
    Monitor monitor;
    std::vector<double> ms;
    for (auto _ : state) {
        std::unique_ptr<SessionReplayModel> model = loadedModel();
        if (!model || !monitor.waitForSilence()) {
            state.SkipWithError("the session's audio did not open");
            return;
        }
        const std::optional<double> delay = playAndListen(*model, monitor);
        if (!delay) {
            state.SkipWithError("silent");
            return;
        }
        ms.push_back(*delay);
        model->pause();
        monitor.waitForSilence();
    }
    report(state, ms);
}

void playAfterSeek(benchmark::State& state)
{
    Monitor monitor;
    std::unique_ptr<SessionReplayModel> model = loadedModel();
    if (!model) {
        state.SkipWithError("the session's audio did not open");
        return;
    }
    QRandomGenerator random(5);
    std::vector<double> ms;
    for (auto _ : state) {
        model->seek(random.bounded(toneSeconds - 3.0));
        if (!monitor.waitForSilence()) {
            state.SkipWithError("the seek's sound did not stop");
            return;
        }
        const std::optional<double> delay = playAndListen(*model, monitor);
        if (!delay) {
            state.SkipWithError("silent");
            return;
        }
        ms.push_back(*delay);
        model->pause();
        monitor.waitForSilence();
    }
    report(state, ms);
}

} // namespace

BENCHMARK(firstPlay)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(playAfterSeek)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QUORLIN_TEST_SERVICES")) {
        std::fprintf(stderr, "needs the sound server of scripts/with-services.sh\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
