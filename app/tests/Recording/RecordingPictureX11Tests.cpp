// What a screen recording shows where Quorlin's own windows lay: the recording HUD, the countdown,
// the pointer halo and the border along the display's edges stay out of the video, and the
// desktop beneath them shows instead, never a black patch. The built application records the
// whole display four times in one launch: over the bare root and over a desktop window of another
// client, each with the machine quiet and with it busy (twice the cores' worth of spinning threads
// beside it); every recorded MP4 is decoded and scanned for black blocks.
#include "App/DesktopProbe.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const QString binaryPath = RunningApp::binaryPath();
constexpr int altKey = 64;
constexpr int shiftKey = 50;
constexpr int rKey = 27;

// A desktop window of another client (this test process is not the application): the whole
// display, beneath every other window, in a gradient with no dark pixel.
class DesktopWindow : public QWidget {
public:
    explicit DesktopWindow(const QRect& geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(70, 130, 200));
        gradient.setColorAt(1, QColor(210, 170, 80));
        painter.fillRect(rect(), gradient);
    }
};

// Twice the cores' worth of threads spinning until the object goes (at most two minutes).
class BusyMachine {
public:
    BusyMachine()
    {
        const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this, end] {
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
                    for (int k = 0; k < 100000; ++k)
                        spin = spin + 1;
                }
            });
        }
    }
    ~BusyMachine()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_ { false };
    std::vector<std::thread> threads_;
};

QStringList recordings(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("Quorlin Recording *.mp4") }, QDir::Files, QDir::Name);
}

// The frames of a movie, four a second, as RGB pictures.
QList<QImage> decodedFrames(const QString& path, const QSize& size)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
            QStringLiteral("fps=4"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
            QStringLiteral("rgb24"), QStringLiteral("-") });
    if (!process.waitForFinished(120000))
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.append(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), size.width(), size.height(),
            size.width() * 3, QImage::Format_RGB888)
                .copy());
    }
    return frames;
}

// The first block of 4×4 black pixels outside `ignored`, if any.
std::optional<QPoint> blackBlock(const QImage& frame, const QList<QRect>& ignored)
{
    const int width = frame.width();
    // How many dark pixels end at x in this row, and how many rows in a row had at least four.
    std::vector<int> run(size_t(width), 0);
    std::vector<int> rows(size_t(width), 0);
    for (int y = 0; y < frame.height(); ++y) {
        const uchar* line = frame.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = line + x * 3;
            const bool dark = p[0] < 24 && p[1] < 24 && p[2] < 24;
            run[size_t(x)] = dark ? (x > 0 ? run[size_t(x - 1)] : 0) + 1 : 0;
        }
        for (int x = 0; x < width; ++x) {
            rows[size_t(x)] = run[size_t(x)] >= 4 ? rows[size_t(x)] + 1 : 0;
            if (rows[size_t(x)] >= 4) {
                const QPoint corner(x - 3, y - 3);
                bool skip = false;
                for (const QRect& r : ignored)
                    skip = skip || r.intersects(QRect(corner, QSize(4, 4)));
                if (!skip)
                    return corner;
            }
        }
    }
    return std::nullopt;
}

struct PictureCase {
    const char* name;
    bool desktopWindow;
    bool busy;
};

} // namespace

TEST(RecordingPictureX11, OurWindowsNeverLeaveBlackInTheVideoOverTheRootOrADesktopWindowQuietOrBusy)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(binaryPath).isExecutable()) << qPrintable(binaryPath);
    ASSERT_TRUE(runningInstances(binaryPath).isEmpty()) << "an earlier instance still runs";

    // A bare root in one plain colour with no black in it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), QStringLiteral("#5a8a6a") }), 0);

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();
    // A full-display recording (no region), its countdown, the HUD and the halo all showing.
    ASSERT_TRUE(home.writeSettings(
        R"({"recordingAudioDeviceUID":null,"recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":2,)"
        R"("recordingRegionEnabled":false,"recordingMaxFPS":30,"cursorHaloEnabled":true})"));
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied")); }, 30000))
        << qPrintable(log);
    // The recording key acts once the keys are ours.
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }, 30000))
        << qPrintable(log);
    const QSize display = DesktopProbe(home.environment()).displaySize();
    ASSERT_FALSE(display.isEmpty());

    const PictureCase cases[] = {
        { "bare root, quiet", false, false },
        { "desktop window, quiet", true, false },
        { "bare root, busy", false, true },
        { "desktop window, busy", true, true },
    };
    int finished = 0;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DesktopWindow> desktop;
        if (c.desktopWindow) {
            desktop = std::make_unique<DesktopWindow>(QRect(QPoint(0, 0), display));
            desktop->show();
            desktop->lower();
            ASSERT_TRUE(QuorlinTest::waitUntil(
                [] { return X11Test::colourNear(X11Test::screenPixel(QPoint(4, 4)), QColor(70, 130, 200), 12); },
                30000));
        }
        // Where the pointer rests while recording: its own picture (with its black outline) is
        // in the video there, and only there.
        QList<QRect> pointerRests;
        const auto restPointer = [&](const QPoint& at) {
            X11Test::movePointerTo(at.x() - 40, at.y() - 30);
            for (int step = 0; step < 10; ++step) {
                X11Test::movePointerBy(4, 3);
                QTest::qWait(20);
            }
            pointerRests.append(QRect(at - QPoint(40 + 4, 30 + 4), at + QPoint(24, 32)));
        };
        restPointer(QPoint(display.width() / 2, display.height() / 2));
        std::unique_ptr<BusyMachine> busy;
        if (c.busy)
            busy = std::make_unique<BusyMachine>();

        const qsizetype started = log.count(QLatin1String("Quorlin Recording: state recording=1"));
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.count(QLatin1String("Quorlin Recording: state recording=1")) == started + 1; }, 30000))
            << qPrintable(log);
        // The halo follows the pointer across the desktop: where it was must show the desktop.
        QTest::qWait(1000);
        restPointer(QPoint(display.width() / 4, display.height() / 4));
        QTest::qWait(1000);
        restPointer(QPoint(display.width() * 3 / 4, display.height() * 2 / 3));
        QTest::qWait(1000);
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.count(QLatin1String("Quorlin Recording: finished file=")) == finished + 1; }, 60000))
            << qPrintable(log);
        ++finished;
        busy.reset();

        const QStringList files = recordings(captures);
        ASSERT_EQ(files.size(), finished);
        const QString file = QDir(captures).filePath(files.last());
        const auto probed = MediaProbe::probe(file);
        ASSERT_TRUE(probed);
        const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        const QSize size(video[0].value(QStringLiteral("width")).toInt(), video[0].value(QStringLiteral("height")).toInt());
        // The encoder's size: the display's, its height a multiple of 16.
        ASSERT_EQ(size.width(), display.width());
        ASSERT_LE(std::abs(size.height() - display.height()), 16);
        const QList<QImage> frames = decodedFrames(file, size);
        ASSERT_GE(frames.size(), 2) << qPrintable(log);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const std::optional<QPoint> black = blackBlock(frames[i], pointerRests);
            EXPECT_FALSE(black.has_value()) << "frame " << i << " of " << frames.size() << " has black at " << black->x()
                                            << "," << black->y() << " in " << qPrintable(file);
            if (black) {
                frames[i].save(QDir::temp().filePath(QStringLiteral("quorlin-black-%1.png").arg(i)));
                break;
            }
        }

        // The trim editor of the finished recording goes before the next one starts.
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.contains(QLatin1String("Quorlin: video trim editor opened file=") + file); }, 30000));
        const QString editorTitle = QFileInfo(file).fileName();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(editorTitle); }, 30000));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, 9)); // Escape
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.count(QLatin1String("Quorlin: video trim editor closed")) == finished; }, 30000));
        QTest::qWait(500);
    }
    app.process().terminate();
    EXPECT_TRUE(app.process().waitForFinished(25000));
}
