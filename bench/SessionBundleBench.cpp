// Session files against the tools a user would otherwise reach for, in one run:
//   MergeFfmpeg     ffmpeg's concat of three 20-minute session audios, -ac 1 -ar 44100 -c:a aac -b:a 128k
//   MergeSessions   SessionMerger::mergeAllNow of the three sessions (the same AAC settings)
//   UnzipPython     python3 -m zipfile -e of a bundle holding 45 MB of audio
//   ImportBundle    SessionBundleExporter::importBundle of the same bundle
// Goals: MergeSessions ≤ 1.2 × MergeFfmpeg; ImportBundle ≤ 1 × UnzipPython. Compare in a release
// build (the sanitizer-instrumented test tree runs the in-process side several times slower).
//
//   build/<tree>/bench/SessionBundleBench [--minutes N]
#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Bundles/StoredZipArchive.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>

namespace {

int minutes = 20;
QTemporaryDir* folder = nullptr;
QStringList sessions;
QString bundle;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ffmpeg(const QStringList& arguments)
{
    return run(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
}

void MergeFfmpeg(benchmark::State& state)
{
    const QString list = folder->filePath(QStringLiteral("list.txt"));
    QFile file(list);
    file.open(QIODevice::WriteOnly);
    for (const QString& session : sessions)
        file.write(
            "file '" + QString(session).replace(QStringLiteral(".json"), QStringLiteral(".m4a")).toUtf8() + "'\n");
    file.close();
    const QString output = folder->filePath(QStringLiteral("ffmpeg-merged.m4a"));
    for (auto _ : state) {
        if (!ffmpeg({ "-f", "concat", "-safe", "0", "-i", list, "-ac", "1", "-ar", "44100", "-c:a", "aac", "-b:a",
                "128k", output }))
            state.SkipWithError("ffmpeg failed");
    }
}

void MergeSessions(benchmark::State& state)
{
    for (auto _ : state) {
        const SessionMergeResult result = SessionMerger::mergeAllNow(sessions);
        if (result.error) {
            state.SkipWithError("merge failed");
            continue;
        }
        state.PauseTiming();
        const auto merged = LectureSession::load(*result.sessionJSONPath);
        if (merged)
            merged->removeSidecars(*result.sessionJSONPath, true);
        QFile::remove(*result.sessionJSONPath);
        state.ResumeTiming();
    }
}

void UnzipPython(benchmark::State& state)
{
    const QString output = folder->filePath(QStringLiteral("unzipped"));
    for (auto _ : state) {
        if (!run(QStringLiteral("python3"), { "-m", "zipfile", "-e", bundle, output }))
            state.SkipWithError("python3 failed");
        state.PauseTiming();
        QDir(output).removeRecursively();
        state.ResumeTiming();
    }
}

void ImportBundle(benchmark::State& state)
{
    const QString output = folder->filePath(QStringLiteral("imported"));
    for (auto _ : state) {
        const auto result = SessionBundleExporter::importBundle(bundle, output);
        if (result.error)
            state.SkipWithError("import failed");
        state.PauseTiming();
        QDir(output).removeRecursively();
        state.ResumeTiming();
    }
}

bool makeSessions()
{
    for (int n = 0; n < 3; ++n) {
        const QString stem = QStringLiteral("session-%1").arg(n);
        const QString audio = folder->filePath(stem + QStringLiteral(".m4a"));
        // A recorded lecture's audio: 48 kHz mono AAC.
        if (!ffmpeg({ "-f", "lavfi", "-i", QStringLiteral("anoisesrc=d=%1:c=pink:r=48000:a=0.3").arg(minutes * 60),
                "-ac", "1", "-c:a", "aac", "-b:a", "96k", audio }))
            return false;
        LectureSession session;
        session.startedAt = QDateTime::currentDateTimeUtc();
        session.events = { { 0.5, SessionEvent::slideChanged(1) }, { minutes * 60.0, SessionEvent::slideChanged(2) } };
        session.audioFile = stem + QStringLiteral(".m4a");
        if (!session.write(folder->filePath(stem + QStringLiteral(".json"))))
            return false;
        sessions.append(folder->filePath(stem + QStringLiteral(".json")));
    }
    return true;
}

bool makeBundle()
{
    QByteArray audio(45 * 1000 * 1000, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(audio.data());
    QRandomGenerator::global()->fillRange(words, audio.size() / 4);
    QFile json(sessions.first());
    json.open(QIODevice::ReadOnly);
    bundle = folder->filePath(QStringLiteral("lecture.quorlinsession"));
    return !StoredZipArchive::write(
        { { QStringLiteral("session.json"), json.readAll() }, { QStringLiteral("audio.m4a"), audio },
            { QStringLiteral("manifest.json"), QByteArray(R"({"version": 1, "originalName": "session-0.json"})") } },
        bundle);
}

} // namespace

BENCHMARK(MergeFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(MergeSessions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(UnzipPython)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ImportBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::max(1, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    if (!makeSessions() || !makeBundle()) {
        std::fprintf(stderr, "could not make the sessions\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
