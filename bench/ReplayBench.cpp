// A one-hour lecture session (2,000 pen strokes of 100 points over 200 pages, a 200-page PDF), and
// a three-hour one (6,000 strokes, the deck gone through three times):
// - load: from the session file to the replay canvas's first frame at 1280×720 (deck opened,
//   page rendered, ink composed), read and decoded on the calling thread, against parsing the
//   same file with QJsonDocument alone (goal: 300 ms for the hour, 600 ms for three);
// - open: the replay window (980×680, shown, its session list read) opening the session as a
//   click or a handed-over file does: usable_ms is the time until the window has painted its
//   loading state and its thread is back in the event loop (goal: at most 300 ms); max_stall_ms
//   the longest time the window's thread is busy until the session is on screen (also at most
//   300 ms, so the window answers throughout), max_busy_ms the same in the thread's processor
//   time (apart from waits for a processor on a busy machine); first_frame_ms when the page and
//   ink show; show_ms the showing of the window itself until it has painted and its thread is
//   back in the event loop (goal: at most 300 ms), against show_blocking_ms, the same with the
//   session list (here the one session) read on the window's thread first, as it was before the
//   list was read on a worker; list_ms until the list has filled in, list_stall_ms the longest
//   time the window's thread was busy meanwhile; the session file is touched before each of them
//   so that it is decoded anew. refresh_unchanged_ms a refresh of the list on the window's thread
//   with the file unchanged (what a rename or tag edit costs).
// - seek: composing the session at a random time and painting the canvas with the page cached,
//   against a bare drawImage of the page (goal: 99th percentile at most 16 ms).
// - transcript: the transcript panel (280×600) opening a transcript of 9,000 segments until it
//   has painted (goal: 100 ms), and following the clock, a tick at a time, through segments,
//   painting what changed (goal: under 1 ms a tick).
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionTranscriptPanel.h>
#include <QuorlinLectureKit/Sessions/SessionTranscriber.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include "DeckFixtures.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>

namespace {

constexpr int pageCount = 200;
constexpr int strokesPerHour = 2000;
constexpr int pointsPerStroke = 100;
constexpr double sessionSeconds = 3600;
const QSize frameSize(1280, 720);
constexpr int transcriptSegments = 9000;

struct Fixture {
    QTemporaryDir dir;
    QString json;
    QString deck;

    explicit Fixture(int hours)
    {
        dir.path();
        QDir(dir.path()).mkdir(QStringLiteral("sessions"));
        deck = dir.filePath(QStringLiteral("deck.pdf"));
        DeckFixtures::writeFile(deck, DeckFixtures::textPdf(pageCount, QSizeF(960, 540)));
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.sourceURL = deck;
        QRandomGenerator random(33);
        const int visits = pageCount * hours;
        const double pageSeconds = sessionSeconds / pageCount;
        for (int visit = 0; visit < visits; ++visit) {
            const int page = visit % pageCount;
            session.events.append({ visit * pageSeconds, SessionEvent::slideChanged(page) });
            for (int s = 0; s < strokesPerHour / pageCount; ++s) {
                SerializedDrawnItem item;
                item.shape.kind = SerializedShape::Kind::brush;
                const double x = random.bounded(0.8), y = random.bounded(0.8);
                for (int p = 0; p < pointsPerStroke; ++p)
                    item.shape.points.append({ x + p * 0.002, y + 0.02 * std::sin(p * 0.3) });
                item.color = SerializedColor(1, 0, 0, 1);
                item.lineWidth = 0.004;
                session.events.append({ visit * pageSeconds + 1 + s, SessionEvent::drawingAdded(page, item) });
            }
        }
        session.events.append({ sessionSeconds * hours, SessionEvent::slideChanged(pageCount - 1) });
        json = dir.filePath(QStringLiteral("sessions/session.json"));
        session.write(json);
    }
};

Fixture& fixture(int hours = 1)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture>& shared = made[hours];
    if (!shared)
        shared = std::make_unique<Fixture>(hours);
    return *shared;
}

std::unique_ptr<MediaPlaybackEngine> noPlayer()
{
    return nullptr;
}

bool pump(const std::function<bool()>& done, int timeoutMs = 60000)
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

void loadBaselineJsonParse(benchmark::State& state)
{
    QFile file(fixture().json);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.counters["MB"] = bytes.size() / 1e6;
}

void loadToFirstCanvasFrame(benchmark::State& state)
{
    const QString json = fixture(int(state.range(0))).json;
    for (auto _ : state) {
        SessionReplayModel model(nullptr, noPlayer);
        ReplayCanvas canvas(model);
        canvas.resize(frameSize);
        QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
        model.load(QUrl::fromLocalFile(json));
        const bool ready
            = pump([&] { return model.deckLoaded() && model.slideImage(0, QSizeF(frameSize)).has_value(); });
        if (!ready) {
            state.SkipWithError("deck did not load");
            return;
        }
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["goal_ms"] = state.range(0) > 1 ? 600 : 300;
}

// The calling thread's processor time: a turn of the event loop that took long on the clock
// while the thread ran briefly was waiting for a processor on a busy machine.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

class FixtureFolder : public SessionReplayStorageProviding {
public:
    QString sessionReplayStoragePath() const override { return QFileInfo(fixture().json).absolutePath(); }
    std::optional<QUrl> sessionReplayStorageURL() override { return QUrl::fromLocalFile(sessionReplayStoragePath()); }
};

// A new modification time for the session file, so that the session list decodes it again.
void touchSessionFile()
{
    static int step = 0;
    QFile file(fixture().json);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(++step), QFileDevice::FileModificationTime);
}

// The replay window already shown with its session list; a session is opened as a row click or
// a handed-over file opens it.
void openToUsableWindow(benchmark::State& state)
{
    FixtureFolder folder;
    double shown = 0, shownBlocking = 0, listed = 0, listStall = 0, unchanged = 0, usable = 0, stall = 0, busy = 0,
           firstFrame = 0;
    for (auto _ : state) {
        touchSessionFile();
        {
            // The earlier way: the list is read before the window paints.
            SessionReplayView blocking(folder, std::nullopt, nullptr, noPlayer);
            blocking.resize(980, 680);
            QElapsedTimer showing;
            showing.start();
            blocking.show();
            blocking.library().finishPendingRefresh();
            blocking.repaint();
            QCoreApplication::processEvents();
            shownBlocking += showing.nsecsElapsed() / 1e6;
        }
        touchSessionFile();
        SessionReplayView view(folder, std::nullopt, nullptr, noPlayer);
        view.resize(980, 680);
        QElapsedTimer showing;
        showing.start();
        view.show();
        view.repaint();
        QCoreApplication::processEvents();
        const double shownMs = showing.nsecsElapsed() / 1e6;
        shown += shownMs;
        double lastListTurn = shownMs, longestListTurn = shownMs;
        if (!pump([&] {
                const double now = showing.nsecsElapsed() / 1e6;
                longestListTurn = std::max(longestListTurn, now - lastListTurn);
                lastListTurn = now;
                return !view.library().isLoading();
            })) {
            state.SkipWithError("session list was not read");
            return;
        }
        listed += showing.nsecsElapsed() / 1e6;
        listStall += longestListTurn;
        QElapsedTimer refreshing;
        refreshing.start();
        view.library().refresh();
        unchanged += refreshing.nsecsElapsed() / 1e6;
        SessionReplayModel& model = view.model();
        const QWidget* canvas = view.findChild<ReplayCanvas*>();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        view.openExternalURL(QUrl::fromLocalFile(fixture().json));
        view.repaint();
        QCoreApplication::processEvents();
        const double usableMs = timer.nsecsElapsed() / 1e6;
        const double usableCpuMs = threadCpuMs() - cpuStart;
        double lastTurn = usableMs, longest = usableMs;
        double lastCpu = threadCpuMs(), longestBusy = usableCpuMs;
        QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
        const bool ready = pump([&] {
            const double now = timer.nsecsElapsed() / 1e6;
            longest = std::max(longest, now - lastTurn);
            lastTurn = now;
            const double cpuNow = threadCpuMs();
            longestBusy = std::max(longestBusy, cpuNow - lastCpu);
            lastCpu = cpuNow;
            // The page as the canvas asks for it, once the deck is open.
            return model.session() && model.deckLoaded()
                && model.slideImage(0, model.slideContentRect(0, QRectF(canvas->rect())).size()).has_value();
        });
        if (!ready) {
            state.SkipWithError("session did not load");
            return;
        }
        view.repaint();
        firstFrame += timer.nsecsElapsed() / 1e6;
        usable += usableMs;
        stall += longest;
        busy += longestBusy;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["show_ms"] = benchmark::Counter(shown, average);
    state.counters["show_blocking_ms"] = benchmark::Counter(shownBlocking, average);
    state.counters["list_ms"] = benchmark::Counter(listed, average);
    state.counters["list_stall_ms"] = benchmark::Counter(listStall, average);
    state.counters["refresh_unchanged_ms"] = benchmark::Counter(unchanged, average);
    state.counters["usable_ms"] = benchmark::Counter(usable, average);
    state.counters["max_stall_ms"] = benchmark::Counter(stall, average);
    state.counters["max_busy_ms"] = benchmark::Counter(busy, average);
    state.counters["first_frame_ms"] = benchmark::Counter(firstFrame, average);
    state.counters["goal_ms"] = 300;
}

// Per-iteration times, with the 99th percentile as a counter.
void reportPercentiles(benchmark::State& state, std::vector<double>& milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}

struct SeekStage {
    SessionReplayModel model { nullptr, noPlayer };
    ReplayCanvas canvas { model };
    std::vector<double> times;

    SeekStage()
    {
        canvas.resize(frameSize);
        model.load(QUrl::fromLocalFile(fixture().json));
        pump([&] { return model.deckLoaded(); });
        QRandomGenerator random(7);
        for (int i = 0; i < 40; ++i)
            times.push_back(random.bounded(sessionSeconds));
        // Page images cached at the canvas's slide size, as after a first visit.
        for (double t : times) {
            const int page = static_cast<int>(model.compose(t).slideIndex);
            const QSizeF size = model.slideContentRect(page, QRectF(QPointF(), QSizeF(frameSize))).size();
            pump([&] { return model.slideImage(page, size).has_value(); });
        }
    }
};

void seekBaselineDrawImage(benchmark::State& state)
{
    SeekStage stage;
    const QSizeF size = stage.model.slideContentRect(0, QRectF(QPointF(), QSizeF(frameSize))).size();
    const QImage page = *stage.model.slideImage(0, size);
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&frame);
        painter.drawImage(QRectF(QPointF(), size), page);
        painter.end();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, milliseconds);
}

void seekComposeAndPaint(benchmark::State& state)
{
    SeekStage stage;
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stage.model.seek(stage.times[next++ % stage.times.size()]);
        stage.canvas.render(&frame);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, milliseconds);
}

// A session of an hour with a transcript of 9,000 phrases beside it, loaded in a model.
struct TranscriptStage {
    QTemporaryDir dir;
    std::unique_ptr<SessionReplayModel> model;

    TranscriptStage()
    {
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.events = { { 0.0, SessionEvent::slideChanged(0) }, { sessionSeconds, SessionEvent::slideChanged(1) } };
        session.write(dir.filePath(QStringLiteral("s.json")));
        SessionTranscriber::Transcript transcript;
        transcript.locale = QStringLiteral("en-US");
        transcript.sessionName = QStringLiteral("s");
        transcript.createdAt = QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc());
        const double step = sessionSeconds / transcriptSegments;
        for (int i = 0; i < transcriptSegments; ++i)
            transcript.segments.append({ i * step, step * 0.9,
                QStringLiteral("phrase %1 of the lecture about limits and series").arg(i) });
        SessionTranscriber::save(transcript, dir.filePath(QStringLiteral("s.json")));
        model = std::make_unique<SessionReplayModel>(nullptr, noPlayer);
        model->load(QUrl::fromLocalFile(dir.filePath(QStringLiteral("s.json"))));
    }
};

void transcriptOpen(benchmark::State& state)
{
    TranscriptStage stage;
    if (!stage.model->transcript() || stage.model->transcript()->segments.size() != transcriptSegments) {
        state.SkipWithError("transcript did not load");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SessionTranscriptPanel panel(*stage.model);
        panel.resize(280, 600);
        panel.show();
        panel.repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["goal_ms"] = 100;
}

void transcriptFollowsTheClock(benchmark::State& state)
{
    TranscriptStage stage;
    SessionTranscriptPanel panel(*stage.model);
    panel.resize(280, 600);
    panel.show();
    QCoreApplication::processEvents();
    std::vector<double> milliseconds;
    double time = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        time += SessionReplayModel::tickInterval;
        if (time >= sessionSeconds)
            time = 0;
        stage.model->seek(time);
        QCoreApplication::processEvents();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, milliseconds);
    state.counters["goal_ms"] = 1;
}

} // namespace

BENCHMARK(loadBaselineJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(loadToFirstCanvasFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(1)->Arg(3);
BENCHMARK(openToUsableWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(seekBaselineDrawImage)->Unit(benchmark::kMillisecond);
BENCHMARK(seekComposeAndPaint)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(transcriptOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(transcriptFollowsTheClock)->Unit(benchmark::kMillisecond)->Iterations(3000);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns on every window shown.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            standard(type, context, message);
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
