// Quorlin's own framed document windows stay out of a screen recording: the video trim editor of
// an earlier recording, framed by the window manager, lies over the display while the next
// recording starts and runs. With the lecture tools recorded (the default) the tool windows of the
// display are kept in the video, some of them mapped as the recording starts, over the editor;
// the editor must not show through them. Recorded with a compositing manager and, in a launch of
// its own, without one; every decoded frame shows the plain desktop colour where the editor lay.
#include "App/DesktopProbe.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "X11Keycodes.h"

#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <optional>

namespace {
using namespace X11Test::Keycodes;
const QColor ownWindowsDesktop(0x5a, 0x8a, 0x6a);

// The share of the pixels in `rect` that are far from the desktop's colour.
double foreignShare(const QImage& frame, const QRect& rect)
{
    const QRect inside = rect & frame.rect();
    if (inside.isEmpty())
        return 0;
    qint64 foreign = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (std::abs(c.red() - ownWindowsDesktop.red()) > 24 || std::abs(c.green() - ownWindowsDesktop.green()) > 24
                || std::abs(c.blue() - ownWindowsDesktop.blue()) > 24)
                ++foreign;
        }
    }
    return double(foreign) / (qint64(inside.width()) * inside.height());
}

// A desktop window of another client (this test process is not the application): the whole
// display, beneath every other window, in one plain colour. A compositing manager paints the root
// itself, so the root's own colour would not show.
class DesktopWindow : public QWidget {
public:
    explicit DesktopWindow(const QRect& geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ownWindowsDesktop); }
};

struct Round {
    const char* name;
    bool compositor;
};

class RecordingOwnWindowsX11 : public ::testing::TestWithParam<Round> { };

class OwnWindowsRig {
public:
    void launch()
    {
        const QSize screen = DesktopProbe().displaySize();
        ASSERT_FALSE(screen.isEmpty());
        desktop_ = std::make_unique<DesktopWindow>(QRect(QPoint(0, 0), screen));
        desktop_->show();
        desktop_->lower();
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [] { return X11Test::colourNear(X11Test::screenPixel(QPoint(4, 400)), ownWindowsDesktop, 12); }));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.writeSettings(R"({"recordingAudioDeviceUID":null,"recordingAudioDeviceInitialized":true,)"
                                        R"("recordingCountdownSeconds":2,"recordingMaxFPS":30,)"
                                        R"("cursorHaloEnabled":false,"recordingRegionEnabled":false})"));
        app_ = std::make_unique<RunningApp>(home_.environment());
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log().contains(QLatin1String("HotkeyManager: key grabs applied"));
        })) << qPrintable(log());
        display_ = DesktopProbe(home_.environment()).displaySize();
        ASSERT_FALSE(display_.isEmpty());
    }

    const QString& log() const { return app_->log(); }
    QSize display() const { return display_; }

    // The pointer rests in the bottom-left corner, clear of every window the test looks at.
    void restPointer()
    {
        X11Test::movePointerTo(30, display_.height() - 60);
        for (int step = 0; step < 5; ++step) {
            X11Test::movePointerBy(2, 2);
            QTest::qWait(20);
        }
    }

    void startRecording()
    {
        const qsizetype started = log().count(QLatin1String("Quorlin Recording: state recording=1"));
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log().count(QLatin1String("Quorlin Recording: state recording=1")) == started + 1;
        })) << qPrintable(log());
    }

    // Stops the recording; its trim editor comes up framed and focused. The recording's path.
    QString stopRecording()
    {
        const qsizetype editors = log().count(QLatin1String("Quorlin: video trim editor opened file="));
        EXPECT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return log().count(QLatin1String("Quorlin Recording: finished file=")) == finished_ + 1; }, 60000))
            << qPrintable(log());
        ++finished_;
        const QStringList files
            = QDir(home_.captures()).entryList({ QStringLiteral("Quorlin Recording *.mp4") }, QDir::Files, QDir::Name);
        EXPECT_EQ(files.size(), finished_);
        if (files.isEmpty())
            return {};
        const QString file = QDir(home_.captures()).filePath(files.last());
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return log().count(QLatin1String("Quorlin: video trim editor opened file=")) == editors + 1; }));
        EXPECT_TRUE(
            QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(QFileInfo(file).fileName()); }));
        return file;
    }

    // Where a visible window of ours lies on the screen, its window-manager frame's title bar
    // included (openbox draws 20 pixels above the client).
    std::optional<QRect> framedWindow(const QString& namePattern) const
    {
        const DesktopProbe probe(home_.environment());
        // The largest: a window Qt keeps mapped out of sight may share the title.
        std::optional<QRect> largest;
        for (const QString& window : probe.visibleWindows({ QStringLiteral("--name"), namePattern })) {
            const QRect rect = probe.windowRect(window);
            if (rect.width() > 100 && rect.height() > 100
                && (!largest || rect.width() * rect.height() > largest->width() * largest->height()))
                largest = rect;
        }
        if (!largest)
            return std::nullopt;
        return largest->adjusted(0, -20, 0, 0);
    }

    void quit()
    {
        app_->process().terminate();
        EXPECT_TRUE(app_->process().waitForFinished(applicationExitCeilingMs));
    }

private:
    std::unique_ptr<DesktopWindow> desktop_;
    AppHome home_;
    std::unique_ptr<RunningApp> app_;
    QSize display_;
    int finished_ = 0;
};

} // namespace

TEST_P(RecordingOwnWindowsX11, AFramedEditorStaysOutOfTheVideoWithOrWithoutACompositor)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    ASSERT_TRUE(startCompositor());
    OwnWindowsRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.launch());
    rig.restPointer();

    // A first recording leaves its trim editor on the display.
    ASSERT_NO_FATAL_FAILURE(rig.startRecording());
    // Long enough for the system audio's first samples on a busy machine.
    QTest::qWait(5000);
    ASSERT_FALSE(rig.stopRecording().isEmpty());

    // The compositor comes back when the case ends, however it ends.
    std::optional<NoCompositor> bare;
    {
        const Round& round = GetParam();
        if (!round.compositor) {
            bare.emplace();
            ASSERT_TRUE(bare->isGone()) << "the display's compositor did not go";
        }
        // The trim editors of the recordings before lie over the display as the recording starts.
        const std::optional<QRect> editor = rig.framedWindow(QStringLiteral("\\.mp4$"));
        ASSERT_TRUE(editor.has_value());
        rig.restPointer();
        ASSERT_NO_FATAL_FAILURE(rig.startRecording());
        QTest::qWait(4500);
        const QString file = rig.stopRecording();
        ASSERT_FALSE(file.isEmpty());

        const auto probed = MediaProbe::probe(file);
        ASSERT_TRUE(probed);
        const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        const QSize size(
            video[0].value(QStringLiteral("width")).toInt(), video[0].value(QStringLiteral("height")).toInt());
        ASSERT_LE(std::abs(size.width() - rig.display().width()), 16);
        ASSERT_LE(std::abs(size.height() - rig.display().height()), 16);
        const QList<QImage> frames = decodedFrames(file, size);
        ASSERT_GE(frames.size(), 4) << qPrintable(rig.log());
        // Inside the windows' rectangles (a little in from their edges, for the encoder's blur),
        // every frame shows the desktop.
        const struct {
            const char* name;
            QRect rect;
        } places[] = { { "trim editor", editor->adjusted(4, 4, -4, -4) } };
        for (qsizetype i = 0; i < frames.size(); ++i) {
            for (const auto& place : places) {
                const double share = foreignShare(frames[i], place.rect);
                EXPECT_LT(share, 0.01) << place.name << " shows in frame " << i << " of " << frames.size() << " ("
                                       << share * 100 << "% of its pixels) in " << qPrintable(file);
                if (share >= 0.01) {
                    frames[i].save(QDir::temp().filePath(QStringLiteral("quorlin-own-window-%1.png").arg(i)));
                    i = frames.size();
                    break;
                }
            }
        }
    }
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    rig.quit();
    // Later tests of this binary run with a compositor again.
    bare.reset();
    EXPECT_TRUE(CompositingStatus::shared().isCompositingManagerRunning());
}

INSTANTIATE_TEST_SUITE_P(Desktops, RecordingOwnWindowsX11,
    ::testing::Values(Round { "compositing", true }, Round { "bare", false }),
    [](const ::testing::TestParamInfo<Round>& info) { return std::string(info.param.name); });
