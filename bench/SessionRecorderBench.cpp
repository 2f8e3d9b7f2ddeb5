// A lecture of 200 pages holding 2,000 strokes of 100 points, recorded in one run:
// - one committed stroke (the pages store's change and the recorder's comparison) against
//   serializing that page alone (goal: at most 2x);
// - saving the session against QJsonDocument::toJson plus QFile of the same tree (goal: at most
//   1.5x).
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Sessions/SessionRecorderSettingsProviding.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int pageCount = 200;
constexpr int strokesPerPage = 10;
constexpr int pointsPerStroke = 100;
constexpr int busyPage = 117;

DrawnItem stroke(int page, int index)
{
    QList<QPointF> points;
    points.reserve(pointsPerStroke);
    for (int p = 0; p < pointsPerStroke; ++p)
        points.append({ 0.05 + p * 0.009, 0.1 + 0.08 * index + 0.02 * std::sin(p * 0.3 + page) });
    return DrawnItem(QUuid::createUuid(), DrawShape::brush(points), QColor(20 + index, 40, 200), std::nullopt, 3.0,
        false, DrawFillStyle::solid, DrawLineStyle::solid, true, 1.0, 0.0, std::nullopt);
}

class Settings : public SessionRecorderSettingsProviding {
public:
    SlideDeckLoader* slideDeckLoader() const override { return loader.get(); }
    int blackboardPageIndex() const override { return 0; }
    QMetaObject::Connection blackboardPageIndexPublisher(QObject*, std::function<void(int)> handler) override
    {
        handler(0);
        return {};
    }
    BlackboardPagesStore* blackboardPagesStore() const override { return store.get(); }
    std::optional<QUrl> sessionStorageURL() override { return QUrl::fromLocalFile(folder.path()); }

    std::unique_ptr<SlideDeckLoader> loader = std::make_unique<SlideDeckLoader>();
    std::unique_ptr<BlackboardPagesStore> store = std::make_unique<BlackboardPagesStore>();
    QTemporaryDir folder;
};

// Pages full of ink; the busy page is left one stroke short.
void fill(BlackboardPagesStore& store)
{
    for (int page = 0; page < pageCount; ++page) {
        BlackboardPageState state;
        for (int i = 0; i < strokesPerPage - (page == busyPage ? 1 : 0); ++i)
            state.items.append(stroke(page, i));
        store.replacePage(page, state);
    }
}

void BM_StrokeCommittedWhileRecording(benchmark::State& state)
{
    Settings settings;
    fill(*settings.store);
    SessionRecorder recorder(&settings);
    recorder.setRecordAudio(false);
    recorder.start();
    const BlackboardPageState without = settings.store->snapshot(busyPage);
    BlackboardPageState with = without;
    with.items.append(stroke(busyPage, strokesPerPage - 1));
    bool add = true;
    for (auto _ : state) {
        // Drawing the stroke and undoing it: each is one change of the page, one event.
        settings.store->replacePage(busyPage, add ? with : without);
        add = !add;
    }
    state.counters["events"] = double(recorder.currentEventCount());
}
BENCHMARK(BM_StrokeCommittedWhileRecording)->Unit(benchmark::kMicrosecond);

void BM_SerializeOnePage(benchmark::State& state)
{
    QList<DrawnItem> items;
    for (int i = 0; i < strokesPerPage; ++i)
        items.append(stroke(busyPage, i));
    for (auto _ : state) {
        QList<SerializedDrawnItem> out;
        out.reserve(items.size());
        for (const DrawnItem& item : items)
            out.append(*SerializedDrawnItem::fromItem(item));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SerializeOnePage)->Unit(benchmark::kMicrosecond);

LectureSession recordedLecture()
{
    Settings settings;
    fill(*settings.store);
    SessionRecorder recorder(&settings);
    recorder.setRecordAudio(false);
    recorder.start(); // logs every page's ink
    return *recorder.session();
}

void BM_SaveSession(benchmark::State& state)
{
    const LectureSession session = recordedLecture();
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    for (auto _ : state) {
        if (!session.write(path))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond);

void BM_QJsonToJsonAndQFile(benchmark::State& state)
{
    const LectureSession session = recordedLecture();
    const QJsonDocument tree = QJsonDocument::fromJson(*session.encodedData());
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(tree.toJson(QJsonDocument::Indented)) < 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_QJsonToJsonAndQFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
