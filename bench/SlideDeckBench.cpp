// Slide decks: each goal is measured next to its baseline in the same run.
//   pdfPage3At1080p        page 3 of a 20-page PDF rendered at 1920×1080 (the render workers' code path)
//   pdftoppmPerPage        baseline: pdftoppm rendering all 20 pages at that size, per page
//   warmPageTurn           a page turn from the warm cache, drawn full screen (goal ≤ 5 ms)
//   openToFirstPage        load → first page image drawn at 1920×1080 (goal ≤ 500 ms)
//   pptxLoad / sofficeBare PowerPoint deck through the loader vs a bare soffice --convert-to pdf (≤ 1.15×)
//   open3000Pages          load of a 3,000-page PDF to its first page drawn
//   deckToBackdrop         load → page painted on an audience backdrop at 1920×1080 (goal ≤ 500 ms)
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationPageModel.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropSettingsProviding.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropView.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Documents/PdfDocument.h>

#include "DeckFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString twentyPagePdf()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("twenty.pdf"));
        DeckFixtures::writeFile(file, DeckFixtures::textPdf(20));
        return file;
    }();
    return path;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 600000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void loadAndWait(SlideDeckLoader& loader, const QString& path)
{
    bool finished = false;
    QObject::connect(
        &loader, &SlideDeckLoader::loadFinished, &loader, [&] { finished = true; }, Qt::SingleShotConnection);
    loader.load(QUrl::fromLocalFile(path));
    waitFor([&] { return finished; });
}

QImage firstImage(SlideDeckLoader& loader, int page, QSizeF size)
{
    std::optional<QImage> image;
    waitFor([&] { return (image = loader.image(page, size)).has_value(); });
    return image.value_or(QImage());
}

void pdfPage3At1080p(benchmark::State& state)
{
    std::unique_ptr<PdfDocument> document = PdfDocument::open(twentyPagePdf());
    for (auto _ : state) {
        const QImage image = document->render(2, QSize(1920, 1080));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(pdfPage3At1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void pdftoppmPerPage(benchmark::State& state)
{
    const QString out = folder().filePath(QStringLiteral("ppm"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DeckFixtures::run(QStringLiteral("pdftoppm"),
            { QStringLiteral("-scale-to-x"), QStringLiteral("1920"), QStringLiteral("-scale-to-y"),
                QStringLiteral("1080"), twentyPagePdf(), out });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9 / 20.0);
    }
}
BENCHMARK(pdftoppmPerPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void warmPageTurn(benchmark::State& state)
{
    SlideDeckLoader loader;
    loadAndWait(loader, twentyPagePdf());
    const QSizeF size(1920, 1080);
    for (int page = 0; page < 6; ++page)
        firstImage(loader, page, size);
    waitFor([&] { return loader.rendersInFlight() == 0; });
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % 6;
        const std::optional<QImage> image = loader.image(page, size);
        QPainter painter(&screen);
        painter.fillRect(screen.rect(), Qt::black);
        if (image)
            painter.drawImage(QRectF(0, 0, 1920, 1080), *image);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
        state.PauseTiming();
        waitFor([&] { return loader.rendersInFlight() == 0; });
        state.ResumeTiming();
    }
}
BENCHMARK(warmPageTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The presenter's full stage at 1920 x 1080 turning to a page from the warm cache: the page model
// moves, then the stage (background, dot grid, card with the page) is painted. Goal: 5 ms or less;
// warmPageTurn above is the bare blit of the same pages for comparison.
void stagePageTurn(benchmark::State& state)
{
    AppSettings settings;
    SlideDeckLoader& loader = *settings.slideDeckLoader();
    loadAndWait(loader, twentyPagePdf());
    settings.setLectureTheme(LectureTheme::slideDeck);
    PresentationModeView view(QGuiApplication::primaryScreen(), &settings, false, std::nullopt, {});
    view.resize(1920, 1080);
    const QSizeF card = view.slideCardRect().size();
    for (int page = 0; page < 6; ++page)
        firstImage(loader, page, card);
    waitFor([&] { return loader.rendersInFlight() == 0; });
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % 6;
        PresentationPageModel::goToPage(settings, page);
        view.renderTo(&screen);
        benchmark::DoNotOptimize(screen.constBits());
        state.PauseTiming();
        waitFor([&] { return loader.rendersInFlight() == 0; });
        state.ResumeTiming();
    }
}
BENCHMARK(stagePageTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

void openToFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SlideDeckLoader loader;
        loadAndWait(loader, twentyPagePdf());
        QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&screen);
        painter.drawImage(QRectF(0, 0, 1920, 1080), firstImage(loader, 0, QSizeF(1920, 1080)));
        painter.end();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(openToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

QString pptxDeck()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("deck.pptx"));
        DeckFixtures::makePptxWithNotes(file, 10, folder().filePath(QStringLiteral("fixture-profile")));
        return file;
    }();
    return path;
}

void pptxLoad(benchmark::State& state)
{
    const QString deck = pptxDeck();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SlideDeckLoader loader;
        loadAndWait(loader, deck);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (loader.pageCount() != 10)
            state.SkipWithError("the deck did not load");
    }
}
BENCHMARK(pptxLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void sofficeBare(benchmark::State& state)
{
    const QString deck = pptxDeck();
    int run = 0;
    for (auto _ : state) {
        // A fresh profile each time, as the loader's own conversion folder has.
        const QString profile = folder().filePath(QStringLiteral("bare-profile-%1").arg(run++));
        QElapsedTimer timer;
        timer.start();
        DeckFixtures::run(QStringLiteral("soffice"),
            { QStringLiteral("--headless"), QStringLiteral("--norestore"),
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                folder().filePath(QStringLiteral("bare")), deck });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(sofficeBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void open3000Pages(benchmark::State& state)
{
    static const QString path = [] {
        QList<DeckFixtures::Page> pages;
        for (int i = 0; i < 3000; ++i)
            pages.append({ QSizeF(960, 540), 0, QColor::fromHsv(i % 360, 120, 230), {} });
        const QString file = folder().filePath(QStringLiteral("3000.pdf"));
        DeckFixtures::writeFile(file, DeckFixtures::pdf(pages));
        return file;
    }();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SlideDeckLoader loader;
        loadAndWait(loader, path);
        firstImage(loader, 0, QSizeF(1920, 1080));
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["pages"] = loader.pageCount();
    }
}
BENCHMARK(open3000Pages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

class BackdropSettings : public LectureBackdropSettingsProviding {
public:
    QMetaObject::Connection lectureBackdropStateDidChange(QObject*, std::function<void()>) override { return {}; }
    LectureTheme lectureBackdropTheme() const override { return LectureTheme::slideDeck; }
    bool isLecturePresentationActive() const override { return true; }
    QString presentationStandbyTitle() const override { return {}; }
    QString presentationStandbyMessage() const override { return {}; }
    QString presentationStandbyFooter() const override { return {}; }
    double presentationStandbyTitleSize() const override { return 34; }
    double presentationStandbyMessageSize() const override { return 16; }
    LetterboxStyle slideDeckLetterboxStyle() const override { return LetterboxStyle::black; }
    SlideDeckLoader* slideDeckLoader() const override { return &deck; }
    int blackboardPageIndex() const override { return 0; }
    mutable SlideDeckLoader deck;
};

void deckToBackdrop(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        BackdropSettings settings;
        LectureBackdropView view(&settings);
        view.setTheme(LectureTheme::slideDeck);
        view.resize(1920, 1080);
        bool ready = false;
        QObject::connect(
            &settings.deck, &SlideDeckLoader::pageImageReady, &view, [&](int page) { ready = ready || page == 0; });
        loadAndWait(settings.deck, twentyPagePdf());
        QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&] {
            QPainter painter(&screen);
            view.paintBackdrop(painter, QRectF(0, 0, 1920, 1080));
        };
        paint();
        waitFor([&] { return ready; });
        paint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(deckToBackdrop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The stage's settings object writes its defaults into a private folder.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
