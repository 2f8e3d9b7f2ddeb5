// What a screen recording shows where Quorlin's own windows lay: the recording HUD, the countdown
// and the border along the display's edges stay out of the video, and the desktop beneath them
// shows instead, never a black patch; the pointer halo, a lesson tool, is in it as on the screen
// and leaves no black where it was either. The built application records the
// whole display twice in one launch, with the machine quiet and then busy (twice the cores' worth
// of spinning threads beside it); the same for a region of the display, and for the whole display
// on a desktop without a compositing manager (our windows then cut their shapes instead of being
// see-through). Each of the three runs over the bare root and, in a launch of its own, over a
// desktop window of another client. Every recorded MP4 is decoded and scanned for black blocks and
// for gaps of more than half a second between its pictures.
#include "App/DesktopProbe.h"

#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "X11Keycodes.h"

#include <BusyMachine.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace X11Test::Keycodes;

// A desktop window of another client (this test process is not the application): the whole
// display, beneath every other window, in a gradient with no dark pixel.
class PaintedDesktop : public QWidget {
public:
    explicit PaintedDesktop(const QRect& geometry)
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

QStringList recordedFiles(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("Quorlin Recording *.mp4") }, QDir::Files, QDir::Name);
}

// The first block of 4×4 black pixels outside `ignored`, if any.
std::optional<QPoint> blackBlock(const QImage& frame, const QList<QRect>& ignored)
{
    const int width = frame.width();
    // How many dark pixels end at x in this row, and how many rows in a row had at least four.
    // Plain pointers: the scan looks at every pixel of every frame, and in the unoptimised test
    // build each indexing of a vector is a call of its own.
    std::vector<int> runs(size_t(width), 0);
    std::vector<int> darkRows(size_t(width), 0);
    int* const run = runs.data();
    int* const rows = darkRows.data();
    for (int y = 0; y < frame.height(); ++y) {
        const uchar* line = frame.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = line + x * 3;
            const bool dark = p[0] < 24 && p[1] < 24 && p[2] < 24;
            run[x] = dark ? (x > 0 ? run[x - 1] : 0) + 1 : 0;
        }
        for (int x = 0; x < width; ++x) {
            rows[x] = run[x] >= 4 ? rows[x] + 1 : 0;
            if (rows[x] >= 4) {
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

// What the display shows beneath our windows in one launch.
struct Desktop {
    const char* name;
    bool desktopWindow;
};

// The recordings of one launch: the machine quiet, then busy.
std::vector<PictureCase> pictureCases(const Desktop& desktop)
{
    return { { "quiet", desktop.desktopWindow, false }, { "busy", desktop.desktopWindow, true } };
}

bool dragPointerBetween(const QPoint& from, const QPoint& to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()) || !X11Test::pressButton(1))
        return false;
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + (to - from) * step / 10;
        X11Test::movePointerTo(p.x(), p.y());
        QTest::qWait(15);
    }
    return X11Test::releaseButton(1);
}

// One launch of the built application over a bare root in one plain colour with no black in it.
// Its countdown, the HUD and the halo all show while it records; with `region` each recording is
// of `region` (chosen by a drag in the area selector), its border around it, else of the display.
class PictureRig {
public:
    explicit PictureRig(std::optional<QRect> region)
        : region_(region)
    {
    }

    void launch()
    {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), QStringLiteral("#5a8a6a") }), 0);
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.writeSettings(
            QByteArray(R"({"recordingAudioDeviceUID":null,"recordingAudioDeviceInitialized":true,)"
                       R"("recordingCountdownSeconds":2,"recordingMaxFPS":30,"cursorHaloEnabled":true,)")
            + (region_ ? R"("recordingRegionEnabled":true})" : R"("recordingRegionEnabled":false})")));
        app_ = std::make_unique<RunningApp>(home_.environment());
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log().contains(QLatin1String("Quorlin: mode applied")); }))
            << qPrintable(log());
        // The recording key acts once the keys are ours.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log().contains(QLatin1String("HotkeyManager: key grabs applied"));
        })) << qPrintable(log());
        display_ = DesktopProbe(home_.environment()).displaySize();
        ASSERT_FALSE(display_.isEmpty());
    }

    const QString& log() const { return app_->log(); }
    QSize display() const { return display_; }

    // Records once as the case gives, then decodes the file and scans every frame.
    void recordAndScan(const PictureCase& c)
    {
        std::unique_ptr<PaintedDesktop> desktop;
        if (c.desktopWindow) {
            desktop = std::make_unique<PaintedDesktop>(QRect(QPoint(0, 0), display_));
            desktop->show();
            desktop->lower();
            ASSERT_TRUE(QuorlinTest::waitUntil(
                [] { return X11Test::colourNear(X11Test::screenPixel(QPoint(4, 4)), QColor(70, 130, 200), 12); }));
        }
        // The part of the display the video shows.
        const QRect shown = region_.value_or(QRect(QPoint(0, 0), display_));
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
        const auto inside = [&](double x, double y) {
            return QPoint(shown.x() + int(shown.width() * x), shown.y() + int(shown.height() * y));
        };
        if (!region_)
            restPointer(inside(0.5, 0.5));
        std::unique_ptr<QuorlinTest::BusyMachine> busy;
        if (c.busy)
            busy = std::make_unique<QuorlinTest::BusyMachine>();

        const QString& log = this->log();
        const qsizetype started = log.count(QLatin1String("Quorlin Recording: state recording=1"));
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        if (region_) {
            DesktopProbe probe(home_.environment());
            ASSERT_TRUE(
                QuorlinTest::waitUntil([&] {
                    return !probe
                                .visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                                .isEmpty();
                }))
                << qPrintable(log);
            // The moment a person takes before dragging: the selector's grab follows its mapping.
            QTest::qWait(400);
            ASSERT_TRUE(dragPointerBetween(region_->topLeft(), region_->bottomRight() + QPoint(1, 1)));
            // The pointer ends its drag in the region's corner, on the border: it rests there.
            pointerRests.append(
                QRect(region_->bottomRight() - QPoint(44, 34), region_->bottomRight() + QPoint(24, 32)));
            restPointer(inside(0.5, 0.5));
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log.count(QLatin1String("Quorlin Recording: state recording=1")) == started + 1;
        })) << qPrintable(log);
        // The halo follows the pointer across the desktop: where it was must show the desktop.
        QTest::qWait(1000);
        restPointer(inside(0.25, 0.25));
        QTest::qWait(1000);
        restPointer(inside(0.75, 0.66));
        QTest::qWait(1000);
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.count(QLatin1String("Quorlin Recording: finished file=")) == finished_ + 1; }, 60000))
            << qPrintable(log);
        ++finished_;
        busy.reset();

        const QStringList files = recordedFiles(home_.captures());
        ASSERT_EQ(files.size(), finished_);
        const QString file = QDir(home_.captures()).filePath(files.last());
        // Streams and packets in one reading of the file.
        const auto probed = MediaProbe::probe(file, true);
        ASSERT_TRUE(probed);
        const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        const QSize size(
            video[0].value(QStringLiteral("width")).toInt(), video[0].value(QStringLiteral("height")).toInt());
        // The encoder's size: the recorded part's, its height a multiple of 16.
        ASSERT_LE(std::abs(size.width() - shown.width()), 16);
        ASSERT_LE(std::abs(size.height() - shown.height()), 16);
        // The pointer's places in the video's pixels.
        QList<QRect> ignored;
        const double sx = double(size.width()) / shown.width();
        const double sy = double(size.height()) / shown.height();
        for (const QRect& rest : std::as_const(pointerRests)) {
            const QRect moved = rest.translated(-shown.topLeft());
            ignored.append(QRectF(moved.x() * sx, moved.y() * sy, moved.width() * sx, moved.height() * sy)
                               .toAlignedRect()
                               .adjusted(-2, -2, 2, 2));
        }
        // However still the screen and busy the machine, a picture at least every half second, give
        // or take one frame of the recording's 30 a second.
        const QList<double> times = MediaProbe::videoPacketTimes(*probed);
        ASSERT_GE(times.size(), 2);
        double longestGap = 0;
        double gapAt = 0;
        for (qsizetype i = 1; i < times.size(); ++i) {
            if (times[i] - times[i - 1] > longestGap) {
                longestGap = times[i] - times[i - 1];
                gapAt = times[i - 1];
            }
        }
        EXPECT_LE(longestGap, ScreenRecordingManager::stillFrameRepeatSeconds + 1.0 / 30 + 0.002)
            << "no picture for " << longestGap << " s from " << gapAt << " s in " << qPrintable(file);
        const QList<QImage> frames = decodedFrames(file, size);
        ASSERT_GE(frames.size(), 2) << qPrintable(log);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const std::optional<QPoint> black = blackBlock(frames[i], ignored);
            EXPECT_FALSE(black.has_value()) << "frame " << i << " of " << frames.size() << " has black at "
                                            << black->x() << "," << black->y() << " in " << qPrintable(file);
            if (black) {
                frames[i].save(QDir::temp().filePath(QStringLiteral("quorlin-black-%1.png").arg(i)));
                break;
            }
        }

        // The trim editor of the finished recording goes before the next one starts.
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.contains(QLatin1String("Quorlin: video trim editor opened file=") + file); }));
        const QString editorTitle = QFileInfo(file).fileName();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(editorTitle); }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, 9)); // Escape
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.count(QLatin1String("Quorlin: video trim editor closed")) == finished_; }));
        QTest::qWait(500);
    }

    void quit() { EXPECT_TRUE(app_->quit()) << qPrintable(app_->log()); }

private:
    std::optional<QRect> region_;
    AppHome home_;
    std::unique_ptr<RunningApp> app_;
    QSize display_;
    int finished_ = 0;
};

class RecordingPictureX11 : public ::testing::TestWithParam<Desktop> { };

} // namespace

TEST_P(RecordingPictureX11, OurWindowsNeverLeaveBlackInTheVideoOverTheRootOrADesktopWindowQuietOrBusy)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    PictureRig rig(std::nullopt);
    ASSERT_NO_FATAL_FAILURE(rig.launch());
    for (const PictureCase& c : pictureCases(GetParam())) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(rig.recordAndScan(c));
    }
    rig.quit();
}

// A region recording: the halo moves inside the region, the border lies just outside it and the
// HUD and countdown are on the same display; none of them leaves black in the video.
TEST_P(RecordingPictureX11, ARegionRecordingHoldsNoBlackWhereTheHaloOrTheBorderWas)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Most of the display, clear of its edges, the HUD's corner included.
    PictureRig rig(QRect(screen.width() / 8, screen.height() / 8, screen.width() * 3 / 4, screen.height() * 3 / 4));
    ASSERT_NO_FATAL_FAILURE(rig.launch());
    for (const PictureCase& c : pictureCases(GetParam())) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(rig.recordAndScan(c));
    }
    rig.quit();
}

// Without a compositing manager our see-through windows are cut to their shapes and nothing
// blends them: the video still shows the desktop beneath the HUD and the countdown, and the halo as
// on the screen.
TEST_P(RecordingPictureX11, WithoutACompositorOurWindowsLeaveNoBlackEither)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const NoCompositor noCompositor;
    ASSERT_TRUE(noCompositor.isGone()) << "the display's compositor did not go";
    PictureRig rig(std::nullopt);
    ASSERT_NO_FATAL_FAILURE(rig.launch());
    for (const PictureCase& c : pictureCases(GetParam())) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(rig.recordAndScan(c));
    }
    rig.quit();
}

INSTANTIATE_TEST_SUITE_P(Desktops, RecordingPictureX11,
    ::testing::Values(Desktop { "bareRoot", false }, Desktop { "desktopWindow", true }),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });
