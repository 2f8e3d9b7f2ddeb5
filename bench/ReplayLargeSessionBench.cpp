// Replaying a session of 1,000,000 events (made on the spot, never committed), in three mixes: a
// lecture with heavy ink on 200 pages (strokes, undos, clears, page turns, timer, bookmarks), all
// strokes on one page (the page gains a million drawings), and page turns and bookmarks only (a
// million marks on the time line). Goal for each step a user takes: 500 ms at most, and far less
// for the steps of a playing replay (goal_ms says which).
// - compose: the shown page and its ink at a random moment through the session's index, against
//   replaying the events from the start as the replay did before (baseline_compose);
// - seek: a seek to a random moment and the canvas's paints until its picture is whole;
//   max_paint_ms is the longest the window's thread is held by one paint (the picture of a page
//   of very many drawings fills in over several), whole_ms until the picture is whole; against
//   baseline_seek_paint, one paint of the same moment drawn whole as the canvas did before
//   (every drawing of the page converted and drawn on every frame);
// - play: ticks of a playing replay, each with the turns of the event loop it brings (the time
//   line's and the canvas's paints);
// - open: the replay window opening the session file as a click in its list does; max_stall_ms
//   is the longest its thread is busy from the click until the session is on screen (the file is
//   read and indexed on a worker);
// - quit: the window put away while the session is being read (its worker stops at the next
//   piece of the file) and while it is shown (goal: 2 s, a quit's whole budget for the replay).
// The *_cpu_ms and max_busy_ms figures count the window thread's processor time alone: on a
// busy machine the clock also counts its waits for a processor.
// Run it in a Release build for figures that mean anything: the sanitized Debug build is several
// times slower.
#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/ReplayTimelineControls.h>
#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Replay/SessionReplayIndex.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>

#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include "LectureEventsFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>
#include <functional>
#include <memory>
#include <vector>

namespace {

// QUORLIN_BENCH_EVENTS sets another count (a quick look at a smaller session).
const qsizetype eventCount
    = qEnvironmentVariableIsSet("QUORLIN_BENCH_EVENTS") ? qEnvironmentVariableIntValue("QUORLIN_BENCH_EVENTS") : 1'000'000;
constexpr double sessionSeconds = 3 * 3600;
const QSize frameSize(1280, 720);

using Mix = LectureEventsFixture::Mix;

// One mix at a time is held (a million events take hundreds of megabytes), written to a file of
// its own for the open benchmark.
struct Stage {
    Mix mix;
    QTemporaryDir dir;
    QString json;
    std::unique_ptr<SessionReplayModel> model;
    std::unique_ptr<ReplayCanvas> canvas;
    double fileMB = 0;
    bool loaded = false;

    explicit Stage(Mix mix)
        : mix(mix)
    {
        QDir(dir.path()).mkdir(QStringLiteral("sessions"));
        json = dir.filePath(QStringLiteral("sessions/huge.json"));
        LectureEventsFixture::write(json, LectureEventsFixture::events(eventCount, sessionSeconds, mix));
        fileMB = QFileInfo(json).size() / 1e6;
        model = std::make_unique<SessionReplayModel>(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
        model->load(QUrl::fromLocalFile(json));
        loaded = model->session() && model->session()->events.size() == eventCount;
        canvas = std::make_unique<ReplayCanvas>(*model);
        canvas->resize(frameSize);
    }
};

Stage* stage(benchmark::State& state)
{
    static std::unique_ptr<Stage> held;
    const Mix mix = Mix(state.range(0));
    if (!held || held->mix != mix) {
        held.reset();
        held = std::make_unique<Stage>(mix);
    }
    if (!held->loaded) {
        state.SkipWithError("the session did not load");
        return nullptr;
    }
    state.counters["file_MB"] = held->fileMB;
    return held.get();
}

void report(benchmark::State& state, std::vector<double>& milliseconds, const char* name = "p99_ms")
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters[name] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
    state.counters["max_ms"] = milliseconds.back();
}

// The calling thread's processor time: a turn of the event loop that took long on the clock
// while the thread ran briefly was waiting for a processor on a busy machine.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void compose(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    const std::shared_ptr<const SessionReplayIndex> index = s.model->replayIndex();
    QRandomGenerator random(3);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const double t = random.bounded(sessionSeconds);
        const auto start = std::chrono::steady_clock::now();
        const SessionReplayIndex::PageInk ink = index->inkAt(index->slideIndexAt(t), t);
        benchmark::DoNotOptimize(ink.size());
        milliseconds.push_back(since(start));
    }
    report(state, milliseconds);
    state.counters["goal_ms"] = 1;
}

// The same moment with the shown page's ink made into drawings (what the picture export makes on
// its worker).
void snapshot(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    QRandomGenerator random(3);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const double t = random.bounded(sessionSeconds);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.model->composeShownPage(t));
        milliseconds.push_back(since(start));
    }
    report(state, milliseconds);
}

void baselineCompose(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    const QList<SessionTimedEvent> events = s.model->session()->events;
    QRandomGenerator random(3);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SessionReplayComposer::compose(events, random.bounded(sessionSeconds)));
        milliseconds.push_back(since(start));
    }
    report(state, milliseconds);
}

void seek(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(5);
    std::vector<double> answers, paints, paintsCpu, whole;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.model->seek(random.bounded(sessionSeconds));
        bool first = true;
        do {
            const auto paint = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            s.canvas->render(&frame);
            paints.push_back(since(paint));
            paintsCpu.push_back(threadCpuMs() - cpu);
            if (std::exchange(first, false))
                answers.push_back(since(start));
        } while (!s.canvas->frame().isComplete());
        whole.push_back(since(start));
    }
    // The seek and its first paint: when the window shows the new moment (its first drawings).
    report(state, answers, "seek_p99_ms");
    state.counters["seek_max_ms"] = answers.back();
    report(state, whole, "whole_p99_ms");
    state.counters["whole_max_ms"] = whole.back();
    report(state, paints, "paint_p99_ms");
    state.counters["max_paint_ms"] = paints.back();
    std::sort(paintsCpu.begin(), paintsCpu.end());
    state.counters["max_paint_cpu_ms"] = paintsCpu.back();
    state.counters["goal_ms"] = 500;
}

void baselineSeekPaint(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    const QList<SessionTimedEvent> events = s.model->session()->events;
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(5);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const SessionReplayDrawingSnapshot snapshot
            = SessionReplayComposer::composeShownPage(events, random.bounded(sessionSeconds));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame.rect(), Qt::black);
        SlideComposer::drawDrawings(snapshot.currentPageDrawings(), QRectF(QPointF(), QSizeF(frameSize)), painter);
        painter.end();
        milliseconds.push_back(since(start));
    }
    report(state, milliseconds);
}

// A playing replay, a beat at a time from a random moment: the clock's beat and the repaints and
// refreshes it brings, as the event loop runs them.
void play(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    ReplayTimelineControls timeline(*s.model);
    timeline.resize(frameSize.width(), 80);
    s.canvas->show();
    timeline.show();
    QRandomGenerator random(9);
    s.model->seek(random.bounded(sessionSeconds - 60));
    QCoreApplication::processEvents();
    while (!s.canvas->frame().isComplete()) {
        s.canvas->repaint();
        QCoreApplication::processEvents();
    }
    s.model->play();
    std::vector<double> milliseconds, cpuMilliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        // The beat, then what it brings: the canvas's repaint (asked on a later turn) and the time
        // line's, as the event loop paints them.
        s.model->tick();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        milliseconds.push_back(since(start));
        cpuMilliseconds.push_back(threadCpuMs() - cpu);
    }
    s.model->pause();
    s.canvas->hide();
    report(state, cpuMilliseconds, "p99_cpu_ms");
    state.counters["max_cpu_ms"] = cpuMilliseconds.back();
    report(state, milliseconds);
    state.counters["goal_ms"] = 33;
}

class StageFolder : public SessionReplayStorageProviding {
public:
    explicit StageFolder(QString path)
        : path_(std::move(path))
    {
    }
    QString sessionReplayStoragePath() const override { return path_; }
    std::optional<QUrl> sessionReplayStorageURL() override { return QUrl::fromLocalFile(path_); }

private:
    QString path_;
};

void open(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    StageFolder folder(QFileInfo(s.json).absolutePath());
    double stall = 0, busy = 0, loaded = 0;
    for (auto _ : state) {
        SessionReplayView view(folder, std::nullopt, nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
        view.resize(980, 680);
        view.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        view.openExternalURL(QUrl::fromLocalFile(s.json));
        double last = 0, longest = 0, lastCpu = threadCpuMs(), longestBusy = 0;
        const auto turn = [&] {
            const double now = timer.nsecsElapsed() / 1e6;
            longest = std::max(longest, now - last);
            last = now;
            const double cpu = threadCpuMs();
            longestBusy = std::max(longestBusy, cpu - lastCpu);
            lastCpu = cpu;
        };
        // Until the session is on screen: the event loop paints as it would.
        while ((!view.model().session() || !view.canvas()->frame().isComplete()) && timer.elapsed() < 600000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            turn();
        }
        stall += longest;
        busy += longestBusy;
        loaded += timer.nsecsElapsed() / 1e6;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["max_stall_ms"] = benchmark::Counter(stall, average);
    state.counters["max_busy_ms"] = benchmark::Counter(busy, average);
    state.counters["loaded_ms"] = benchmark::Counter(loaded, average);
    state.counters["goal_ms"] = 500;
}

// What a quit (or closing the window) costs: the window put away while a huge session is being
// read (until its reading worker has stopped), and while it shows one (the session and its index
// freed). Runs last for its mix: the shown session is the stage's own.
void quit(benchmark::State& state)
{
    Stage* stagePointer = stage(state);
    if (!stagePointer)
        return;
    Stage& s = *stagePointer;
    StageFolder folder(QFileInfo(s.json).absolutePath());
    double reading = 0, shown = 0;
    for (auto _ : state) {
        auto view = std::make_unique<SessionReplayView>(
            folder, std::nullopt, nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
        view->openExternalURL(QUrl::fromLocalFile(s.json));
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto start = std::chrono::steady_clock::now();
        view.reset();
        SessionReplayModel::waitForBackgroundReads(600000);
        reading += since(start);
        const auto freeing = std::chrono::steady_clock::now();
        s.canvas.reset();
        s.model.reset();
        shown += since(freeing);
        s.loaded = false;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["while_reading_ms"] = benchmark::Counter(reading, average);
    state.counters["while_shown_ms"] = benchmark::Counter(shown, average);
    state.counters["goal_ms"] = 2000;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            standard(type, context, message);
    });
    QApplication app(argc, argv);
    // Registered mix by mix, so that each mix is made once.
    const std::pair<const char*, Mix> mixes[]
        = { { "lecture", Mix::lecture }, { "onePage", Mix::onePage }, { "marks", Mix::marks } };
    for (const auto& [name, mix] : mixes) {
        const std::string suffix = std::string("/") + name;
        const auto add = [&](const char* benchmarkName, void (*function)(benchmark::State&), int iterations) {
            benchmark::RegisterBenchmark((benchmarkName + suffix).c_str(), function)
                ->Arg(int(mix))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        };
        add("compose", compose, 2000);
        add("baseline_compose", baselineCompose, 10);
        add("snapshot", snapshot, 10);
        add("seek", seek, 20);
        add("baseline_seek_paint", baselineSeekPaint, 3);
        add("play", play, 300);
        add("open", open, 1);
        add("quit", quit, 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
