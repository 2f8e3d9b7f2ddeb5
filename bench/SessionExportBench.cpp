// The session film export against ffmpeg's encode alone, in one run, on one lecture fixture
// (default 10 minutes) at 1920×1080, 30 fps, 8 Mbit/s: 30 slides with a title, a gradient and
// body text, a slide change every 20 s and a stroke of ink every 4 s.
//   FfmpegEncodeOnly  the same frames handed to ffmpeg as raw BGRA through a pipe:
//                     ffmpeg -f rawvideo -pix_fmt bgra -s 1920x1080 -r 30 -i - -c:v libx264
//                     -preset <ours> -b:v 8M (frames are painted only when the picture changes,
//                     the rest is the same buffer written again)
//   Exporter          SessionVideoExporter end to end: paint, convert, encode, mux
// Goal: Exporter ≤ 1.2 × FfmpegEncodeOnly; the GUI thread never stalls over 50 ms meanwhile
// (counters gui_stall_ms, gui_p99_ms and gui_over_50ms: the gaps between the ticks of a 5 ms
// timer during the export; IdleGuiLoop measures the same on an idle loop, the share of the
// machine's own load).
// Compare in a release build.
//
//   build/<tree>/bench/SessionExportBench [--seconds N]
#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinLectureKit/Export/SessionVideoExporter.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int seconds = 600;
constexpr int width = 1920;
constexpr int height = 1080;
constexpr int fps = 30;
constexpr qint64 bitrate = 8'000'000;
QTemporaryDir* folder = nullptr;

QImage slidePicture(int page, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((page * 37) % 360, 60, 250));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::black);
    QFont title = painter.font();
    title.setPixelSize(size.height() / 12);
    painter.setFont(title);
    painter.drawText(QRect(0, 0, size.width(), size.height() / 4), Qt::AlignCenter,
        QStringLiteral("Lecture slide %1").arg(page + 1));
    QFont body = title;
    body.setPixelSize(size.height() / 30);
    painter.setFont(body);
    for (int line = 0; line < 8; ++line)
        painter.drawText(size.width() / 10, size.height() / 3 + line * size.height() / 16,
            QStringLiteral("• Point %1 of slide %2: a sentence of body text on the slide").arg(line + 1).arg(page + 1));
    return image;
}

SerializedDrawnItem stroke(int n)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::brush;
    for (int i = 0; i < 40; ++i)
        item.shape.points.append({ 0.1 + 0.02 * i, 0.2 + 0.05 * (n % 10) + 0.02 * std::sin(i * 0.5) });
    item.color = SerializedColor(0.9, 0.1, 0.1, 1);
    item.lineWidth = 0.006;
    return item;
}

class LectureFixture : public SessionVideoExportModelProviding {
public:
    QList<SessionTimedEvent> events;
    // The deck's pictures, drawn before the run (a deck answers from its cache).
    QList<QImage> pictures;
    LectureFixture()
    {
        for (int page = 0; page < 30; ++page)
            pictures.append(slidePicture(page, QSize(width, height)));
        for (int t = 0; t < seconds; t += 4) {
            if (t % 20 == 0)
                events.append({ double(t), SessionEvent::slideChanged((t / 20) % 30) });
            events.append({ t + 1.0, SessionEvent::drawingAdded((t / 20) % 30, stroke(t / 4)) });
        }
        events.append({ double(seconds), SessionEvent::bookmark(QStringLiteral("end"), std::nullopt) });
    }
    bool hasExportableEvents() const override { return true; }
    std::optional<QUrl> exportAudioURL() const override { return std::nullopt; }
    double duration() const override { return seconds; }
    double audioStartOffset() const override { return 0; }
    SessionReplayDrawingSnapshot compose(double atTime) const override
    {
        return SessionReplayComposer::composeDrawings(events, atTime);
    }
    QRectF slideContentRect(int, const QRectF& in) const override { return in; }
    // Like the deck, from its cache: the GUI thread never draws a page (the deck renders on its
    // own workers), so what the export costs the GUI thread is measured alone.
    std::optional<QImage> slideImage(int forPage, const QSizeF& size) override
    {
        const QImage& cached = pictures.at(forPage % pictures.size());
        if (cached.size() == size.toSize())
            return cached;
        return slidePicture(forPage, size.toSize());
    }
    QList<SessionTimedEvent> exportEvents() const override { return events; }
};

// Gaps between the ticks of a 5 ms timer on the GUI thread: the longest, the 99th percentile and
// how many exceed 50 ms (one gap is one scheduler hiccup on a loaded machine; the count and the
// percentile show whether the export itself holds the thread).
struct GuiWatch {
    QElapsedTimer tick;
    QTimer timer;
    std::vector<qint64> gaps;
    GuiWatch()
    {
        timer.setInterval(5);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { gaps.push_back(tick.restart()); });
    }
    void start()
    {
        tick.start();
        timer.start();
    }
    void report(benchmark::State& state)
    {
        timer.stop();
        if (gaps.empty())
            return;
        std::sort(gaps.begin(), gaps.end());
        state.counters["gui_stall_ms"] = double(gaps.back());
        state.counters["gui_p99_ms"] = double(gaps[gaps.size() * 99 / 100]);
        state.counters["gui_over_50ms"] = double(gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), qint64(50)));
        state.counters["ticks"] = double(gaps.size());
    }
};

void FfmpegEncodeOnly(benchmark::State& state)
{
    LectureFixture fixture;
    const QString output = folder->filePath(QStringLiteral("ffmpeg.mp4"));
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-s"),
                QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-r"), QString::number(fps),
                QStringLiteral("-i"), QStringLiteral("-"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-preset"), QString::fromLatin1(SessionVideoExporter::encoderPreset),
                QStringLiteral("-b:v"), QStringLiteral("8M"), output });
        if (!ffmpeg.waitForStarted()) {
            state.SkipWithError("no ffmpeg");
            return;
        }
        QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
        double painted = -1;
        const qint64 frames = SessionVideoExporter::frameCount(seconds, fps);
        for (qint64 n = 0; n < frames; ++n) {
            const double time = double(n) / fps;
            // Repaint when an event happened since the last picture.
            bool changed = painted < 0;
            for (const SessionTimedEvent& event : fixture.events)
                changed = changed || (event.elapsedSeconds > painted && event.elapsedSeconds <= time);
            if (changed) {
                const SessionReplayDrawingSnapshot snapshot = fixture.compose(time);
                QPainter painter(&frame);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.drawImage(frame.rect(), fixture.pictures.value(int(snapshot.slideIndex)));
                SlideComposer::drawDrawings(snapshot.drawings.value(snapshot.slideIndex), frame.rect(), painter);
                painted = time;
            }
            ffmpeg.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
            while (ffmpeg.bytesToWrite() > 64 * 1024 * 1024)
                ffmpeg.waitForBytesWritten(-1);
        }
        ffmpeg.closeWriteChannel();
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["fps"] = benchmark::Counter(
        double(SessionVideoExporter::frameCount(seconds, fps)) * state.iterations(), benchmark::Counter::kIsRate);
}

void Exporter(benchmark::State& state)
{
    LectureFixture fixture;
    const QString output = folder->filePath(QStringLiteral("exported.mp4"));
    GuiWatch watch;
    for (auto _ : state) {
        SessionVideoExporter exporter(fixture);
        QEventLoop loop;
        bool failed = false;
        exporter.exportTo(
            output, { width, height, fps, bitrate }, [&](std::optional<SessionVideoExporter::ExportError> error) {
                failed = error.has_value();
                loop.quit();
            });
        watch.start();
        loop.exec();
        if (failed)
            state.SkipWithError("export failed");
    }
    watch.report(state);
    state.counters["fps"] = benchmark::Counter(
        double(SessionVideoExporter::frameCount(seconds, fps)) * state.iterations(), benchmark::Counter::kIsRate);
}

// The same watch over an idle event loop for 10 s: the stall the machine's load alone causes.
void IdleGuiLoop(benchmark::State& state)
{
    GuiWatch watch;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        watch.start();
        loop.exec();
    }
    watch.report(state);
}

} // namespace

BENCHMARK(IdleGuiLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(FfmpegEncodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Exporter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(IdleGuiLoop)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(3, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
