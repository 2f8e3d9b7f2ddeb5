// The screen recorder against ffmpeg's own screen grabber, in one run, on the same moving picture.
//
//   build/test/bench/RecordingBench                 (60 s each; needs X and PulseAudio: run it
//                                                    under scripts/with-services.sh)
//   build/test/bench/RecordingBench --long          (600 s each)
//   build/test/bench/RecordingBench --seconds=20    (a quick look)
//
// A child process of this binary shows a 1920×1080 picture that moves every frame and turns white
// for 0.1 s at the start of every second, and plays a 1-kHz beep on the "sysaudio" sink at the
// same moments. Each recorder then records the display with system audio at 30 fps:
//   Recorder   ScreenRecordingManager (1920×1072, the plan's bit rate)
//   Ffmpeg     ffmpeg -f x11grab … -f pulse … -c:v libx264 -preset veryfast -bf 0 -g 30 at the same
//              bit rate
// Counters: frames (ffprobe), late (gaps longer than 1.5 frame intervals), repeated (frames that
// repeat the one before because the capture came late or the encoder was behind: the recorder's
// log line, ffmpeg's "dup" count), cpu_s (CPU seconds of the recording process), cpu_ratio
// (Recorder's CPU over ffmpeg's), drift_ms (the largest change of the beep-to-flash offset over
// the recording, measured in the file), offset_ms (that offset at the start), trend_ms (the rise
// of the line fitted through the offsets over the recording: the clocks' drift, apart from single
// late frames), scatter95_ms (95th percentile of the offsets' distance from that line),
// flashes_matched (flashes with a beep within 0.3 s of the typical offset).
// Goal: 30 fps with no dropped frame at ≤ 0.8× ffmpeg's CPU; drift under 40 ms over 10 minutes.
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinRecordingKit/Recorder/RecordingPlanner.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

int benchSeconds = 60;
double recorderCpu = 0;
double ffmpegCpu = 0;

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU seconds of another process so far (user + system).
double childCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

// Runs the event loop for `ms` milliseconds, asleep between events. QTest::qWait wakes every few
// milliseconds, which the recorder's CPU seconds would count; an application's GUI thread sleeps.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The moving picture with its white flash (the child process).
class Fixture : public QWidget {
public:
    Fixture()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint)
    {
        setGeometry(0, 0, 1920, 1080);
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(16);
        connect(timer, &QTimer::timeout, this, [this] { update(); });
        timer->start();
        clock_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const double t = clock_.elapsed() / 1000.0;
        if (std::fmod(t, 1.0) < 0.1) {
            painter.fillRect(rect(), Qt::white);
            return;
        }
        painter.fillRect(rect(), QColor::fromHsv(int(t * 40) % 360, 120, 90));
        const int x = int(t * 400) % 1700;
        const int y = int(300 + 250 * std::sin(t * 2));
        painter.fillRect(x, y, 220, 220, QColor(250, 160, 30));
        painter.fillRect(1700 - x, 800 - y / 2, 160, 160, QColor(30, 200, 120));
    }

private:
    QElapsedTimer clock_;
};

int runFixture(int argc, char** argv)
{
    QApplication application(argc, argv);
    Fixture fixture;
    fixture.show();
    QProcess beep;
    // The beep and the flash start together: both mark the start of every second.
    QTimer::singleShot(500, [&] {
        beep.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-re"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=48000"),
                QStringLiteral("-af"), QStringLiteral("volume=volume=0:enable='gte(mod(t,1),0.1)'"),
                QStringLiteral("-f"), QStringLiteral("pulse"), QStringLiteral("-device"), QStringLiteral("sysaudio"),
                QStringLiteral("bench beep") });
    });
    const int result = application.exec();
    beep.kill();
    beep.waitForFinished();
    return result;
}

struct Analysis {
    int frames = 0;
    int late = 0;
    double driftMs = -1;
    double offsetMs = 0;
    double trendMs = 0;
    double scatterMs = 0;
    int matched = 0;
};

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAll());
}

Analysis analyse(const QString& path, const char* label)
{
    Analysis analysis;
    const QString packets = run(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
            QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
            QStringLiteral("csv=p=0"), path });
    QList<double> times;
    for (const QString& line : packets.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        times.append(line.toDouble());
    std::sort(times.begin(), times.end());
    analysis.frames = int(times.size());
    for (qsizetype i = 1; i < times.size(); ++i)
        analysis.late += times[i] - times[i - 1] > 1.5 / 30.0 ? 1 : 0;

    // Flash onsets: frames whose mean brightness jumps to white.
    const QString luma = run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path, QStringLiteral("-an"),
            QStringLiteral("-vf"), QStringLiteral("signalstats,metadata=print:key=lavfi.signalstats.YAVG"),
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
    QList<double> flashes;
    double pts = 0;
    bool white = false;
    static const QRegularExpression ptsLine(QStringLiteral("pts_time:([0-9.]+)"));
    static const QRegularExpression yavgLine(QStringLiteral("YAVG=([0-9.]+)"));
    for (const QString& line : luma.split(QLatin1Char('\n'))) {
        if (const auto m = ptsLine.match(line); m.hasMatch())
            pts = m.captured(1).toDouble();
        if (const auto m = yavgLine.match(line); m.hasMatch()) {
            const bool now = m.captured(1).toDouble() > 200;
            if (now && !white)
                flashes.append(pts);
            white = now;
        }
    }
    // Beep onsets: the ends of silences.
    const QString silence = run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path, QStringLiteral("-vn"),
            QStringLiteral("-af"), QStringLiteral("silencedetect=n=-30dB:d=0.3"), QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-") });
    QList<double> beeps;
    static const QRegularExpression endLine(QStringLiteral("silence_end: ([0-9.]+)"));
    for (const QString& line : silence.split(QLatin1Char('\n'))) {
        if (const auto m = endLine.match(line); m.hasMatch())
            beeps.append(m.captured(1).toDouble());
    }
    // The beep that belongs to a flash lies about the same distance from it every second, but
    // that distance is the fixture's own and may be near half a second: match each flash to the
    // beep nearest to where the typical distance puts it, not to the nearest beep, which would
    // take the next second's beep for half of the flashes and leave them out.
    const auto nearestBeep = [&beeps](double time) {
        double best = 1e9;
        for (double beep : beeps) {
            if (std::abs(beep - time) < std::abs(best - time))
                best = beep;
        }
        return best;
    };
    QList<double> typical;
    for (double flash : flashes) {
        const double offset = nearestBeep(flash) - flash;
        if (std::abs(offset) <= 0.5)
            typical.append(offset);
    }
    double expected = 0;
    if (!typical.isEmpty()) {
        // The median of offsets on a one-second circle: taken about the circular mean, so that
        // offsets around ±0.5 s do not split into two far-apart groups.
        double sx = 0, sy = 0;
        for (double offset : typical) {
            sx += std::cos(2 * M_PI * offset);
            sy += std::sin(2 * M_PI * offset);
        }
        const double centre = std::atan2(sy, sx) / (2 * M_PI);
        QList<double> unwrapped;
        for (double offset : typical)
            unwrapped.append(centre + std::remainder(offset - centre, 1.0));
        std::sort(unwrapped.begin(), unwrapped.end());
        expected = unwrapped[unwrapped.size() / 2];
    }
    QList<double> offsets;
    QList<double> at;
    for (double flash : flashes) {
        const double offset = nearestBeep(flash + expected) - flash;
        if (std::abs(offset - expected) < 0.3) {
            offsets.append(offset);
            at.append(flash);
        }
    }
    if (offsets.size() >= 2) {
        double drift = 0;
        for (double offset : offsets)
            drift = std::max(drift, std::abs(offset - offsets.first()));
        analysis.driftMs = drift * 1000;
        analysis.offsetMs = offsets.first() * 1000;
        // The straight line through the offsets: its rise over the recording is the clocks'
        // drift; what scatters about it is the lateness of single frames or beeps.
        const double n = double(offsets.size());
        double mt = 0, mo = 0;
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            mt += at[i] / n;
            mo += offsets[i] / n;
        }
        double stt = 0, sto = 0;
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            stt += (at[i] - mt) * (at[i] - mt);
            sto += (at[i] - mt) * (offsets[i] - mo);
        }
        const double slope = stt > 0 ? sto / stt : 0;
        analysis.trendMs = slope * (at.last() - at.first()) * 1000;
        QList<double> residuals;
        for (qsizetype i = 0; i < offsets.size(); ++i)
            residuals.append(std::abs(offsets[i] - (mo + slope * (at[i] - mt))));
        std::sort(residuals.begin(), residuals.end());
        analysis.scatterMs = residuals[qsizetype(0.95 * double(residuals.size() - 1))] * 1000;
        analysis.matched = int(offsets.size());
        // Each flash's offset, for a look at what scatters: late frames move single offsets by a
        // frame interval, the sound's stamps move every later one.
        QString line;
        for (qsizetype i = 0; i < offsets.size(); ++i)
            line += QStringLiteral(" %1:%2").arg(at[i], 0, 'f', 2).arg(offsets[i] * 1000, 0, 'f', 0);
        std::fprintf(stderr, "%s offsets (flash s:beep-flash ms):%s\n", label, qPrintable(line));
    }
    return analysis;
}

void report(benchmark::State& state, const Analysis& analysis, double cpu, int repeated)
{
    state.counters["frames"] = analysis.frames;
    state.counters["late"] = analysis.late;
    state.counters["repeated"] = repeated;
    state.counters["offset_ms"] = analysis.offsetMs;
    state.counters["trend_ms"] = analysis.trendMs;
    state.counters["scatter95_ms"] = analysis.scatterMs;
    state.counters["flashes_matched"] = analysis.matched;
    state.counters["cpu_s"] = cpu;
    state.counters["drift_ms"] = analysis.driftMs;
}

void Recorder(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        ScreenRecordingManager::Environment environment;
        environment.captureDirectory = [&folder] { return folder.path(); };
        ScreenRecordingManager recorder(environment, nullptr);
        QString finished;
        recorder.onFinished = [&finished](const QString& path) { finished = path; };
        recorder.onError = [](const QString& text) { std::fprintf(stderr, "recorder: %s\n", qPrintable(text)); };
        ScreenRecordingManager::StartRequest request;
        request.screen.frame = QRect(0, 0, 1920, 1080);
        request.screen.displayID = 1;
        request.captureSystemAudio = true;
        request.resolutionCap = RecordingResolutionCap::fullHD;
        request.frameRate = RecordingFrameRate::fps30;
        int repeated = 0;
        const QuorlinLogSink previousSink = setQuorlinLogSink([&repeated](const QString& line) {
            static const QRegularExpression repeats(QStringLiteral("Recording: ([0-9]+) of [0-9]+ frames repeat"));
            if (const auto m = repeats.match(line); m.hasMatch())
                repeated = m.captured(1).toInt();
            std::fprintf(stderr, "%s\n", qPrintable(line));
        });
        recorder.prepareAudio(true, std::nullopt);
        QTest::qWait(2000);
        const double cpuBefore = processCpuSeconds();
        recorder.start(request);
        idle(benchSeconds * 1000);
        recorder.stop();
        while (recorder.isStopping() || finished.isEmpty()) {
            QTest::qWait(50);
            if (!recorder.isStopping() && finished.isEmpty())
                break;
        }
        recorderCpu = processCpuSeconds() - cpuBefore;
        setQuorlinLogSink(previousSink);
        state.SetIterationTime(benchSeconds);
        report(state, analyse(finished, "Recorder"), recorderCpu, repeated);
    }
}

void Ffmpeg(benchmark::State& state)
{
    QTemporaryDir folder;
    const int bitRate = RecordingPlanner::h264BitRate(1920, 1072, 30);
    for (auto _ : state) {
        const QString path = folder.filePath(QStringLiteral("ffmpeg.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-stats"), QStringLiteral("-y"),
                QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
                QStringLiteral("1920x1080"), QStringLiteral("-framerate"), QStringLiteral("30"), QStringLiteral("-i"),
                QString::fromLocal8Bit(qgetenv("DISPLAY")), QStringLiteral("-f"), QStringLiteral("pulse"),
                QStringLiteral("-i"), QStringLiteral("sysaudio.monitor"), QStringLiteral("-t"),
                QString::number(benchSeconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), QStringLiteral("-b:v"), QString::number(bitRate), QStringLiteral("-bf"),
                QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-c:a"),
                QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"), path });
        ffmpeg.waitForStarted();
        double cpu = 0;
        while (!ffmpeg.waitForFinished(500)) {
            const double now = childCpuSeconds(ffmpeg.processId());
            if (now >= 0)
                cpu = now;
        }
        ffmpegCpu = cpu;
        // Its last progress line counts the frames it duplicated to keep the rate.
        const QString stats = QString::fromUtf8(ffmpeg.readAllStandardError());
        static const QRegularExpression dup(QStringLiteral("dup=([0-9]+)"));
        int repeated = 0;
        for (auto it = dup.globalMatch(stats); it.hasNext();)
            repeated = it.next().captured(1).toInt();
        state.SetIterationTime(benchSeconds);
        report(state, analyse(path, "Ffmpeg"), cpu, repeated);
        state.counters["cpu_ratio_recorder_over_ffmpeg"] = ffmpegCpu > 0 ? recorderCpu / ffmpegCpu : 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--fixture") == 0)
            return runFixture(argc, argv);
        if (qstrcmp(argv[i], "--long") == 0)
            benchSeconds = 600;
        if (qstrncmp(argv[i], "--seconds=", 10) == 0)
            benchSeconds = std::max(5, atoi(argv[i] + 10));
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "RecordingBench: no DISPLAY; skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QProcess fixture;
    fixture.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--fixture") });
    fixture.waitForStarted();
    QTest::qWait(2000);

    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "--long") != 0 && qstrncmp(argv[i], "--seconds=", 10) != 0)
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RegisterBenchmark("Recording/Recorder", Recorder)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Recording/Ffmpeg", Ffmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture.kill();
    fixture.waitForFinished();
    return 0;
}
