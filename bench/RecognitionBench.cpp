// Speed of text recognition and code reading on full-HD screenshots, and of the Tesseract command
// line reading the same file in the same run.
//   build/test/bench/RecognitionBench [--benchmark_filter=...]
//   OCRServiceFullHdPngRoundTrip          the text-recognition service from the PNG file to the
//                                         answer on the GUI thread (models already loaded)
//   Peer/TesseractCommandLine/FullHdPng   `tesseract FILE - -l kor+eng` (its own segmentation),
//   Peer/TesseractCommandLine/FullHdPngPsm6  and with `--psm 6`: process start to exit
//   Peer/TesseractCommandLine/FullHdPngPsm6OneThread  the same held to one thread
#include <QuorlinCaptureKit/Recognition/OCRService.h>
#include <QuorlinCaptureKit/Recognition/QRCodeScanner.h>
#include <QuorlinPlatform/Recognition/BarcodeImageWriter.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>
#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include "RecognitionFixtures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QStringList languages = OCRService::recognitionLanguages();

QImage screenshotWithCode()
{
    QImage image = QuorlinTest::renderFullHdScreen();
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
    const QImage image = QuorlinTest::renderFullHdScreen();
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
    QuorlinTest::renderFullHdScreen().save(path, "PNG");
    const QUrl url = QUrl::fromLocalFile(path);
    TextRecognizer::shared()->prepare(languages);
    for (auto _ : state)
        awaitAnswer([&](auto completion) { OCRService::recognizeText(url, std::move(completion)); });
}
BENCHMARK(OCRServiceFullHdPngRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command line reading the same PNG: process start to exit, text thrown away. It loads its
// models on every run, as a user calling it does.
void TesseractCommandLine(benchmark::State& state, const QStringList& extraArguments, bool oneThread)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        state.SkipWithError("tesseract-ocr is not installed");
        return;
    }
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("shot.png"));
    QuorlinTest::renderFullHdScreen().save(path, "PNG");
    for (auto _ : state) {
        QProcess tesseract;
        tesseract.setStandardOutputFile(QProcess::nullDevice());
        tesseract.setStandardErrorFile(QProcess::nullDevice());
        if (oneThread) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
            tesseract.setProcessEnvironment(environment);
        }
        tesseract.start(QStringLiteral("tesseract"),
            QStringList { path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("kor+eng") } + extraArguments);
        if (!tesseract.waitForFinished(-1) || tesseract.exitCode() != 0) {
            state.SkipWithError("the command line failed");
            return;
        }
    }
}
// As a user runs it (its OpenMP threads spin while they wait: on a busy machine one run can take
// minutes), and held to one thread. One run each.
BENCHMARK_CAPTURE(TesseractCommandLine, FullHdPng, QStringList {}, false)
    ->Name("Peer/TesseractCommandLine/FullHdPng")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    TesseractCommandLine, FullHdPngPsm6, QStringList { QStringLiteral("--psm"), QStringLiteral("6") }, false)
    ->Name("Peer/TesseractCommandLine/FullHdPngPsm6")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    TesseractCommandLine, FullHdPngPsm6OneThread, QStringList { QStringLiteral("--psm"), QStringLiteral("6") }, true)
    ->Name("Peer/TesseractCommandLine/FullHdPngPsm6OneThread")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
    const QImage image = QuorlinTest::renderFullHdScreen();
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
