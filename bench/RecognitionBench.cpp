// Speed of text recognition and code reading on full-HD screenshots.
//   build/test/bench/RecognitionBench [--benchmark_filter=...]
#include <QuorlinCaptureKit/Recognition/OCRService.h>
#include <QuorlinCaptureKit/Recognition/QRCodeScanner.h>
#include <QuorlinPlatform/Recognition/BarcodeImageWriter.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>
#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

const QStringList languages = OCRService::recognitionLanguages();

// A 1920x1080 picture of a document window: a title bar, a side bar of names and a page of
// Korean and English paragraphs in screen-sized type.
QImage screenshotLikeImage()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("NanumGothic"));

    painter.fillRect(0, 0, 1920, 36, QColor(52, 54, 60));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(16, 24, QStringLiteral("수업 자료 - Lecture notes week 3"));

    painter.fillRect(0, 36, 280, 1044, QColor(238, 240, 244));
    painter.setPen(QColor(40, 40, 40));
    for (int i = 0; i < 20; ++i)
        painter.drawText(24, 80 + i * 36, QStringLiteral("문서 %1 - Document %1").arg(i + 1));

    font.setPixelSize(16);
    painter.setFont(font);
    const QStringList paragraph {
        QStringLiteral("오늘 수업에서는 화면 캡처와 문자 인식을 다룹니다."),
        QStringLiteral("Today we look at screen capture and text recognition."),
        QStringLiteral("학생들은 각자 노트북에서 예제를 실행해 봅니다 123."),
        QStringLiteral("Every example runs on the students' own laptops."),
    };
    int y = 90;
    for (int block = 0; block < 8; ++block) {
        for (const QString& line : paragraph) {
            painter.drawText(340, y, line);
            y += 26;
        }
        y += 18;
    }
    return image;
}

QImage screenshotWithCode()
{
    QImage image = screenshotLikeImage();
    const QImage code = BarcodeImageWriter::render(
        BarcodeSymbology::qr, QStringLiteral("https://example.org/수업/3"), QSize(240, 240));
    QPainter painter(&image);
    painter.drawImage(1560, 700, code);
    return image;
}

// Runs the event loop until a recognition service answers.
void awaitAnswer(const std::function<void(std::function<void(std::optional<QString>)>)>& call)
{
    QEventLoop loop;
    bool done = false;
    call([&](std::optional<QString> text) {
        benchmark::DoNotOptimize(text);
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
}

void TesseractRecognizeFullHd(benchmark::State& state)
{
    LinuxTextRecognizer recognizer;
    if (!recognizer.prepare(languages)) {
        state.SkipWithError("no kor+eng models");
        return;
    }
    const QImage image = screenshotLikeImage();
    qsizetype lines = 0;
    for (auto _ : state) {
        const auto result = recognizer.recognizeLines(image, languages);
        lines = result ? result->size() : 0;
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(TesseractRecognizeFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void TesseractFirstUseOfLanguageSet(benchmark::State& state)
{
    for (auto _ : state) {
        LinuxTextRecognizer recognizer;
        benchmark::DoNotOptimize(recognizer.prepare(languages));
    }
}
BENCHMARK(TesseractFirstUseOfLanguageSet)->Unit(benchmark::kMillisecond)->Iterations(5);

void OCRServiceFullHdPngRoundTrip(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("shot.png"));
    screenshotLikeImage().save(path, "PNG");
    const QUrl url = QUrl::fromLocalFile(path);
    TextRecognizer::shared()->prepare(languages);
    for (auto _ : state)
        awaitAnswer([&](auto completion) { OCRService::recognizeText(url, std::move(completion)); });
}
BENCHMARK(OCRServiceFullHdPngRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void ZXingReadQrInFullHd(benchmark::State& state)
{
    LinuxBarcodeReader reader;
    const QImage image = screenshotWithCode();
    const QList<BarcodeSymbology> symbologies = QRCodeScanner::symbologies();
    qsizetype found = 0;
    for (auto _ : state)
        found = reader.readBarcodes(image, symbologies).size();
    state.counters["codes"] = static_cast<double>(found);
}
BENCHMARK(ZXingReadQrInFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void ZXingFullHdWithoutCode(benchmark::State& state)
{
    LinuxBarcodeReader reader;
    const QImage image = screenshotLikeImage();
    const QList<BarcodeSymbology> symbologies = QRCodeScanner::symbologies();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readBarcodes(image, symbologies));
}
BENCHMARK(ZXingFullHdWithoutCode)->Unit(benchmark::kMillisecond)->UseRealTime();

void QRCodeScannerFullHdRoundTrip(benchmark::State& state)
{
    const QImage image = screenshotWithCode();
    for (auto _ : state)
        awaitAnswer([&](auto completion) { QRCodeScanner::scan(image, std::move(completion)); });
}
BENCHMARK(QRCodeScannerFullHdRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
