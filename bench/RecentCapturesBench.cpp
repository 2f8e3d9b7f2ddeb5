// Cost of the recent card's data: the capture-folder scan and the thumbnails of a full strip.
//
//   build/test/bench/RecentCapturesBench        (needs ffmpeg on the PATH; runs without a display)
//
// Cases:
//   Refresh/Store              RecentCapturesStore::refresh() on a folder of 20,000 other files
//                              and 30 captures (the 24 newest kept).
//   Refresh/PlainReaddir       the floor: listing the same folder's names with readdir.
//   Refresh/PlainQDir          the same folder listed with QDir::entryList, unsorted.
//   Thumbnails/Strip24         the 24 thumbnails of a full strip (12 PNGs of 3840×2160 and 12
//                              1080p MP4s) through the loader's worker pool, until the last result
//                              arrives on the GUI thread. Counter gui_stall_ms: the longest time
//                              the GUI thread went without running its 1 ms heartbeat meanwhile.
//   Heartbeat/Idle             the same heartbeat for 1 s with nothing else to do: the stall the
//                              machine itself causes (scheduling under load), for comparison.
//   Thumbnails/FfmpegCli12     the peer: `ffmpeg -ss 0.35 -i f -frames:v 1 -s 448x256` on each of
//                              the 12 movies in turn.
#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCaptureKit/Recents/RecentThumbnailLoader.h>
#include <QuorlinCaptureKit/Recents/RecentThumbnailRenderer.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QString listingFolder;
QList<QUrl> stripUrls;
QStringList movies;
QString scratch;

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-v", "error", "-y" } + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

void makeListingFolder(const QString& folder)
{
    for (int i = 0; i < 20000; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("download-%1.dat").arg(i)));
        file.open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < 30; ++i) {
        QFile file(QDir(folder).filePath(
            QStringLiteral("Quorlin Shot 2025-01-01 10.00.%1.000.png").arg(i, 2, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
}

void makeStrip(const QString& folder)
{
    for (int i = 0; i < 12; ++i) {
        QImage shot(3840, 2160, QImage::Format_RGB32);
        QPainter painter(&shot);
        QLinearGradient gradient(0, 0, 3840, 2160);
        gradient.setColorAt(0, QColor::fromHsv(i * 30, 200, 220));
        gradient.setColorAt(1, QColor(20, 20, 40));
        painter.fillRect(shot.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        for (int line = 0; line < 40; ++line)
            painter.drawText(
                100, 60 + line * 52, QStringLiteral("Lecture slide %1, line %2 of a screenshot").arg(i).arg(line));
        painter.end();
        const QString path = QDir(folder).filePath(QStringLiteral("Quorlin Shot %1.png").arg(i));
        shot.save(path);
        stripUrls << QUrl::fromLocalFile(path);
    }
    for (int i = 0; i < 12; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("Quorlin Recording %1.mp4").arg(i));
        if (!runFfmpeg({ "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=3"), "-pix_fmt",
                "yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-g", "60", path }))
            std::fprintf(stderr, "RecentCapturesBench: ffmpeg failed to make %s\n", qPrintable(path));
        stripUrls << QUrl::fromLocalFile(path);
        movies << path;
    }
}

void RefreshStore(benchmark::State& state)
{
    RecentCapturesStore store;
    store.setCaptureFolder([] { return listingFolder; });
    for (auto _ : state) {
        store.refresh();
        benchmark::DoNotOptimize(store.items().size());
    }
}

void RefreshPlainReaddir(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RecentCapturesStore::listFolder(listingFolder).paths->size());
}

void RefreshPlainQDir(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QDir(listingFolder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted).size());
}

void ThumbnailsStrip(benchmark::State& state)
{
    double worstStall = 0;
    for (auto _ : state) {
        RecentThumbnailLoader loader { RecentThumbnailCache {} };
        QObject receiver;
        int arrived = 0;
        QEventLoop loop;
        QElapsedTimer beat;
        beat.start();
        qint64 lastBeat = 0;
        double stall = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = beat.nsecsElapsed();
            stall = std::max(stall, double(now - lastBeat) / 1e6);
            lastBeat = now;
        });
        heartbeat.start();
        for (const QUrl& url : stripUrls) {
            const RecentCaptureItem item(url, QDateTime::currentDateTime());
            loader.load(url, item.kind, RecentThumbnailRenderer::tileSize, 2.0, &receiver,
                [&](const QUrl&, std::optional<QImage> image) {
                    if (!image)
                        std::fprintf(stderr, "RecentCapturesBench: no thumbnail\n");
                    if (++arrived == stripUrls.size())
                        loop.quit();
                });
        }
        loop.exec();
        heartbeat.stop();
        worstStall = std::max(worstStall, stall);
    }
    state.counters["gui_stall_ms"] = worstStall;
}

void HeartbeatIdle(benchmark::State& state)
{
    double worstStall = 0;
    for (auto _ : state) {
        QElapsedTimer beat;
        beat.start();
        qint64 lastBeat = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = beat.nsecsElapsed();
            worstStall = std::max(worstStall, double(now - lastBeat) / 1e6);
            lastBeat = now;
        });
        heartbeat.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state.counters["gui_stall_ms"] = worstStall;
}

void ThumbnailsFfmpegCli(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& movie : movies)
            runFfmpeg({ "-ss", "0.35", "-i", movie, "-frames:v", "1", "-s", "448x256", scratch + "/frame.png" });
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir listing;
    QTemporaryDir strip;
    listingFolder = listing.path();
    scratch = strip.path();
    makeListingFolder(listingFolder);
    makeStrip(strip.path());

    benchmark::RegisterBenchmark("Refresh/Store", RefreshStore)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Refresh/PlainReaddir", RefreshPlainReaddir)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Refresh/PlainQDir", RefreshPlainQDir)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Thumbnails/Strip24", ThumbnailsStrip)
        ->UseRealTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Heartbeat/Idle", HeartbeatIdle)
        ->UseRealTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Thumbnails/FfmpegCli12", ThumbnailsFfmpegCli)
        ->UseRealTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
