// Books of the replay window at their limits, in one run:
//   DecodeHugeBook     SessionBookStore::Book::decoded of a book file listing 100,000 sessions
//                      (3.5 MB, refused), against
//   ParseHugeBook      QJsonDocument::fromJson of the same bytes alone (what any decode of it
//                      costs at the least, before a list of its names is built)
//   UnfoldFullBook     a click on the row of a book of 1,000 sessions (the most a book holds) in
//                      the sidebar's books section, until its first page of rows is built
// Goals: DecodeHugeBook ≤ 0.1 × ParseHugeBook; UnfoldFullBook ≤ 100 ms in a release build.
//
//   build/<tree>/bench/BookBench
#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/SessionBooksSection.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

QByteArray bookListing(int count)
{
    QByteArray json = R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"Big","createdAt":"2020-01-01T00:00:00Z",)"
                      R"("sessionFiles":[)";
    for (int n = 0; n < count; ++n)
        json += (n ? ",\"" : "\"") + QByteArray::number(n).rightJustified(6, '0') + "-2025-01-01T10-00-00Z.json\"";
    return json + "]}";
}

const QByteArray& hugeBook()
{
    static const QByteArray bytes = bookListing(100000);
    return bytes;
}

void DecodeHugeBook(benchmark::State& state)
{
    hugeBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionBookStore::Book::decoded(hugeBook()));
}
BENCHMARK(DecodeHugeBook)->Unit(benchmark::kMillisecond);

void ParseHugeBook(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(hugeBook()));
}
BENCHMARK(ParseHugeBook)->Unit(benchmark::kMillisecond);

void UnfoldFullBook(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Books"));
    QFile file(QDir(folder.path()).filePath(QStringLiteral("Books/Full.quorlinbook")));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(bookListing(SessionBookStore::maximumSessionsPerBook)) < 0) {
        state.SkipWithError("cannot write the book");
        return;
    }
    file.close();
    SessionBookStore store([&] { return std::optional(folder.path()); });
    SessionLibrary library([&] { return std::optional(QUrl::fromLocalFile(folder.path())); });
    library.refresh();
    store.refresh();
    SessionBooksSection section(store, library);
    const QUuid id = store.books().first().id;
    for (auto _ : state) {
        section.toggleBook(id);
        state.PauseTiming();
        section.toggleBook(id);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(UnfoldFullBook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
