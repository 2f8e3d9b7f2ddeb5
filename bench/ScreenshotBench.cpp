// Cost of a screenshot from request to PNG file on disk, next to the peer tools in the same run.
//
//   scripts/with-services.sh build/test/bench/ScreenshotBench   (an X display at 1920×1080; skips without one)
//
// The screen shows a desktop-like picture (text on windows, a gradient, a photo-like patch) in a
// window of another X connection, so that encoding costs what it costs on a real desktop. Every
// case runs once before it is measured, so that no case pays the others' cold costs.
// Cases:
//   Request/Rect800x600      ScreenshotManager::captureRect of an 800×600 rectangle until its
//                            completion (grab without our windows, PNG encode, exclusive write,
//                            clipboard): what follows the release of a selection.
//   Request/FullDisplay      ScreenshotManager::capture of the whole display.
//   Peer/Scrot/Rect800x600   `scrot -a` of the same rectangle, process start to exit (file closed).
//   Peer/Maim/Rect800x600    `maim -g` of the same rectangle.
//   Floor/Grab/Rect800x600   the frame source's grab alone: what any screenshot pays before encoding.
//   Encode/Engine, Encode/QtZlib/N   encoding the 800×600 picture alone: the engine's encoder and
//                            Qt's zlib writer at levels 1–3 (KiB counters give the file sizes).
#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

QImage desktopPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(200, 120, 60));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int w = 0; w < 5; ++w) {
        const QRect window(100 + w * 200, 60 + w * 100, 900, 600);
        painter.fillRect(window, QColor(250, 250, 250));
        painter.fillRect(window.x(), window.y(), window.width(), 30, QColor(220, 220, 225));
        painter.setPen(Qt::black);
        for (int line = 0; line < 34; ++line)
            painter.drawText(window.x() + 10, window.y() + 50 + line * 16,
                QStringLiteral("The quick brown fox %1 jumps over the lazy dog; int x = %2;")
                    .arg(line)
                    .arg(random.bounded(100000)));
    }
    for (int y = 700; y < 1000; ++y)
        for (int x = 1300; x < 1800; ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), (x + y) % 256, random.bounded(128)));
    return image;
}

// A full-screen window of another X connection showing the picture.
class ForeignDesktop {
public:
    explicit ForeignDesktop(const QImage& picture)
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t values[] = { 0, 1 };
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, uint16_t(picture.width()),
            uint16_t(picture.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c_, window_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        paint(picture);
    }
    ~ForeignDesktop()
    {
        if (c_)
            xcb_disconnect(c_);
    }

    void paint(const QImage& picture)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_gc(c_, gc, window_, 0, nullptr);
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        constexpr int strip = 16;
        for (int y = 0; y < rgb.height(); y += strip) {
            const int rows = std::min(strip, rgb.height() - y);
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc, uint16_t(rgb.width()), uint16_t(rows), 0,
                int16_t(y), 0, screen->root_depth, uint32_t(rgb.bytesPerLine() * rows), rgb.constScanLine(y));
        }
        xcb_free_gc(c_, gc);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

QTemporaryDir* folder = nullptr;

void clearFolder(benchmark::State& state)
{
    state.PauseTiming();
    QDir dir(folder->path());
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
    state.ResumeTiming();
}

void awaitCapture(benchmark::State& state, const std::function<void(ScreenshotManager::Completion)>& call)
{
    QEventLoop loop;
    bool ok = false;
    call([&](const std::optional<QUrl>& url) {
        ok = url.has_value();
        loop.quit();
    });
    loop.exec();
    if (!ok)
        state.SkipWithError("capture failed");
}

void RequestFullDisplay(benchmark::State& state)
{
    for (auto _ : state) {
        awaitCapture(state,
            [](auto completion) { ScreenshotManager::capture(QGuiApplication::primaryScreen(), false, completion); });
        clearFolder(state);
    }
}

void RequestRect(benchmark::State& state)
{
    const QRectF rect = ScreenCoordinates::fromQt(QRectF(rect800x600));
    for (auto _ : state) {
        awaitCapture(state, [&](auto completion) { ScreenshotManager::captureRect(rect, false, completion); });
        clearFolder(state);
    }
}

const QRect rect800x600(400, 200, 800, 600);

// A peer tool writing the same rectangle: process start to exit, file size as a counter.
void PeerTool(benchmark::State& state, const QString& program, QStringList arguments)
{
    const QString path = QDir(folder->path()).filePath(QStringLiteral("peer.png"));
    arguments << path;
    for (auto _ : state) {
        if (QProcess::execute(program, arguments) != 0)
            state.SkipWithError("the peer tool failed");
        state.PauseTiming();
        state.counters["KiB"] = double(QFileInfo(path).size()) / 1024.0;
        QFile::remove(path);
        state.ResumeTiming();
    }
}

void FloorGrab(benchmark::State& state, DisplayFrameSource* source)
{
    for (auto _ : state) {
        if (source->grab(rect800x600).isNull())
            state.SkipWithError("grab failed");
    }
}

QImage rectPicture()
{
    static const QImage picture = DisplayFrameSource::create()->grab(rect800x600);
    return picture;
}

void EncodeEngine(benchmark::State& state)
{
    const QImage image = rectPicture();
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = ScreenshotManager::encodePng(image).size();
    state.counters["KiB"] = double(bytes) / 1024.0;
}

void EncodeQtZlib(benchmark::State& state, int level)
{
    const QImage image = rectPicture();
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Qt maps its 0–100 scale to zlib's levels 0–9 (value × 9 / 91).
        writer.setCompression(level * 10 + 5);
        writer.write(image);
        bytes = data.size();
    }
    state.counters["KiB"] = double(bytes) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "ScreenshotBench: no DISPLAY; skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QTemporaryDir temporary;
    folder = &temporary;
    ScreenshotManager::Environment environment;
    environment.captureDirectory = [path = temporary.path()] { return path; };
    environment.frontmostAppName = [] { return std::nullopt; };
    ScreenshotManager::setEnvironment(environment);

    benchmark::Initialize(&argc, argv);
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    if (size != QSize(1920, 1080))
        std::fprintf(stderr, "ScreenshotBench: the screen is %dx%d, not 1920x1080\n", size.width(), size.height());
    // One capture first, so that the frame source has taken the screen over before the picture goes up.
    QEventLoop warmUp;
    ScreenshotManager::captureRect(QRectF(0, 0, 10, 10), false, [&](const std::optional<QUrl>&) { warmUp.quit(); });
    warmUp.exec();
    const ForeignDesktop desktop(desktopPicture(size));
    const std::unique_ptr<DisplayFrameSource> grabSource = DisplayFrameSource::create();

    const auto measured = [](const char* name, auto&& function) {
        return benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    };
    // Untimed first runs of every path.
    {
        QEventLoop loop;
        ScreenshotManager::captureRect(
            ScreenCoordinates::fromQt(QRectF(rect800x600)), false, [&](const std::optional<QUrl>&) { loop.quit(); });
        loop.exec();
        ScreenshotManager::capture(
            QGuiApplication::primaryScreen(), false, [&](const std::optional<QUrl>&) { loop.quit(); });
        loop.exec();
        grabSource->grab(rect800x600);
        ScreenshotManager::encodePng(rectPicture());
    }
    const QString geometry = QStringLiteral("%1,%2,%3,%4")
                                 .arg(rect800x600.x())
                                 .arg(rect800x600.y())
                                 .arg(rect800x600.width())
                                 .arg(rect800x600.height());
    const QString maimGeometry = QStringLiteral("%1x%2+%3+%4")
                                     .arg(rect800x600.width())
                                     .arg(rect800x600.height())
                                     .arg(rect800x600.x())
                                     .arg(rect800x600.y());

    measured("Request/Rect800x600", RequestRect);
    measured("Request/FullDisplay", RequestFullDisplay);
    if (!QStandardPaths::findExecutable(QStringLiteral("scrot")).isEmpty())
        measured("Peer/Scrot/Rect800x600", [geometry](benchmark::State& state) {
            PeerTool(state, QStringLiteral("scrot"), { QStringLiteral("-o"), QStringLiteral("-a"), geometry });
        });
    if (!QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty())
        measured("Peer/Maim/Rect800x600", [maimGeometry](benchmark::State& state) {
            PeerTool(state, QStringLiteral("maim"), { QStringLiteral("-g"), maimGeometry });
        });
    measured(
        "Floor/Grab/Rect800x600", [source = grabSource.get()](benchmark::State& state) { FloorGrab(state, source); });
    measured("Encode/Engine", EncodeEngine);
    for (int level = 1; level <= 3; ++level)
        measured(("Encode/QtZlib/" + std::to_string(level)).c_str(),
            [level](benchmark::State& state) { EncodeQtZlib(state, level); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ScreenshotManager::setEnvironment({});
    return 0;
}
