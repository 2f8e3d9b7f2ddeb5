// A whole-display recording shows the teacher's screen and the lesson tools, and nothing else of
// ours: wherever the recording HUD, the capture panel, a toast, the "Ready!" bubble or the border
// along the display's edges lay, every frame of the video shows the desktop beneath them, dimmed
// as everywhere else while the spotlight is on, and never an outline, a band, a darker box or a
// black block. The application runs in the test process on the desktop's real windows; each
// recording is made beside a busy machine, its MP4 decoded picture by picture, and every place our
// windows took while it ran compared with the desktop's own colour there. A table of recordings
// over the spotlight (off, on from the start, turned on while recording) and what of ours shows
// (the HUD alone, the capture panel, toasts), over the bare root and over a desktop window of
// another program, runs in one launch with a compositing manager and in one without.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/App/ApplicationShell.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Recording/RecordingCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "App/DesktopProbe.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>

#include <BusyMachine.h>
#include <ForeignX11Window.h>
#include <PlatformModeScope.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The colour of the desktop window of another program, far from every colour of ours.
const QColor tracesDesktopColour(70, 130, 200);
// The bare root's own colour (a compositing manager may paint its own instead).
const char* const tracesRootColour = "#5a8a6a";
// How far the video's pixels may stray from what is expected (the encoder's loss).
constexpr int tracesTolerance = 20;
// How many pixels of a frame may stray in the places looked at: the encoder's ringing at the
// edge of a place that meets something else (the tray), not one line of a box's outline.
constexpr int tracesStrayPixels = 24;

enum class Spotlight { off, fromTheStart, whileRecording };
enum class Surface { hudAlone, capturePanel, toasts };

struct TracesCase {
    const char* name;
    Spotlight spotlight;
    Surface surface;
    // Over a desktop window of another program; else over the bare root.
    bool desktopWindow;
};

const TracesCase tracesCases[] = {
    { "hudAlone", Spotlight::off, Surface::hudAlone, false },
    { "capturePanel", Spotlight::off, Surface::capturePanel, false },
    { "toasts", Spotlight::off, Surface::toasts, false },
    { "hudAloneSpotlightFromTheStart", Spotlight::fromTheStart, Surface::hudAlone, false },
    { "capturePanelSpotlightWhileRecording", Spotlight::whileRecording, Surface::capturePanel, false },
    { "toastsSpotlightFromTheStart", Spotlight::fromTheStart, Surface::toasts, false },
    { "capturePanelSpotlightFromTheStartOverAWindow", Spotlight::fromTheStart, Surface::capturePanel, true },
    { "toastsSpotlightWhileRecordingOverAWindow", Spotlight::whileRecording, Surface::toasts, true },
};

struct Desktop {
    const char* name;
    bool compositor;
};

class RecordingTracesX11 : public ::testing::TestWithParam<Desktop> { };

// Where our windows other than the lesson tools lay while a recording ran (root coordinates), and
// where the pointer rested: its picture, and the spotlight's lit disc with its rim around it (a
// lesson tool, in the video as on the screen), are there.
struct Places {
    QRegion ours;
    QList<QRect> pointer;
};

// Notes every shown top-level window of ours that is not a lesson tool; the border counts by its
// bars along the display's edges, not its whole frame.
void notePlaces(Places& places, const QRect& display, const RecordingCommands& recording)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->internalWinId())
            continue;
        if (DisplayFrameSource::isLessonToolWindow(quint32(window->internalWinId())))
            continue;
        if (window == recording.borderWindow()) {
            const int bar = RecordingRegionBorderWindow::borderWidth;
            places.ours += QRegion(display) - QRegion(display.adjusted(bar, bar, -bar, -bar));
            continue;
        }
        places.ours += window->frameGeometry() & display;
    }
}

// The pointer comes to rest at `p` as a hand brings it (the last moves relative ones, which the
// desktop's input reports to the application); what shows around it (`reach` on each side) is in
// the video there.
void restPointerAt(const QPoint& p, int reach, Places* places)
{
    X11Test::movePointerTo(p.x() - 6, p.y() - 6);
    for (int step = 0; step < 3; ++step) {
        QTest::qWait(30);
        X11Test::movePointerBy(2, 2);
    }
    if (places)
        places->pointer.append(QRect(p - QPoint(reach, reach), QSize(2 * reach, 2 * reach)));
}

// Whether `seen` is the desktop's colour dimmed by some share between `least` and none.
bool isDesktopDimmed(QRgb seen, const QColor& desktop, double least)
{
    const double d[] = { double(desktop.red()), double(desktop.green()), double(desktop.blue()) };
    const double s[] = { double(qRed(seen)), double(qGreen(seen)), double(qBlue(seen)) };
    const double best = std::clamp((s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]),
        least, 1.0);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(s[c] - best * d[c]) > tracesTolerance)
            return false;
    }
    return true;
}

// What of the frame (in the video's size) shows something else than the desktop where `mask` is
// set: how many pixels, and where.
struct Stray {
    int count = 0;
    QRect bounds;
};

Stray strayPixels(const QImage& frame, const QImage& mask, const QColor& desktop, double leastShare)
{
    Stray stray;
    for (int y = 0; y < frame.height(); ++y) {
        const uchar* pixels = frame.constScanLine(y);
        const uchar* looked = mask.constScanLine(y);
        for (int x = 0; x < frame.width(); ++x) {
            if (!looked[x])
                continue;
            const uchar* p = pixels + 3 * x;
            if (isDesktopDimmed(qRgb(p[0], p[1], p[2]), desktop, leastShare))
                continue;
            ++stray.count;
            stray.bounds |= QRect(x, y, 1, 1);
        }
    }
    return stray;
}

} // namespace

TEST_P(RecordingTracesX11, NoFrameShowsATraceOfOurWindowsWhereverTheyLay)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    UserDefaults::standard().clear();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(display.topLeft(), QPoint(0, 0));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), QLatin1String(tracesRootColour) }), 0);
    // The compositing manager comes back when the case ends, however it ends.
    std::optional<NoCompositor> bare;
    if (!GetParam().compositor) {
        bare.emplace();
        ASSERT_TRUE(bare->isGone()) << "the display's compositor did not go";
    }

    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    CaptureStorage::setLocationsProvider([&] { return CaptureStorage::Locations { downloads.path(), {} }; });
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::korean);
    settings.setRecordingCountdownSeconds(1);
    settings.setRecordingAudioDeviceUID(std::nullopt);
    settings.setRecordingCaptureSystemAudio(false);
    settings.setRecordingMaxFPS(RecordingFrameRate::fps15);
    settings.setRecordingRegionEnabled(false);
    settings.setRecordLectureToolsInRecording(true);
    settings.setRecordQuorlinUI(false);
    // The pointer's own effects stay off: what is looked for is ours that is not a lesson tool.
    settings.setRecordingAutoEnableEffects(false);
    settings.setCursorHaloEnabled(false);
    settings.setClickEffectsEnabled(false);
    settings.setKeyDisplayEnabled(false);
    QStringList finished;
    RecordingCommands& recording = delegate.recordingCommands();
    recording.hooks.openTrim = [&](const QString& path) { finished << path; };
    // The launch shows the capture panel a few times in its first seconds; the teacher puts it
    // away.
    QTest::qWait(4000);
    delegate.capturePanelHost()->hideCapturePanel();
    // Away from every place looked at (and from the middle, where the "Ready!" bubble shows).
    const QPoint rest(display.width() * 6 / 100, display.height() * 85 / 100);
    restPointerAt(rest, 0, nullptr);
    QTest::qWait(500);
    const QColor root = QColor::fromRgb(X11Test::screenPixel(rest + QPoint(60, -60)));
    // The tray in the top-right corner is another program's window, at rest beside our places.
    const QRect tray = QRect(display.right() - 40, 0, 41, 40);
    const double dimmed = 1.0 - settings.dimOpacity() - 0.06;

    for (const TracesCase& c : tracesCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ForeignX11Window> desktopWindow;
        if (c.desktopWindow) {
            desktopWindow = std::make_unique<ForeignX11Window>(display,
                QList<QColor> { tracesDesktopColour, tracesDesktopColour, tracesDesktopColour, tracesDesktopColour });
            ASSERT_TRUE(desktopWindow->isValid());
            desktopWindow->lower();
            ASSERT_TRUE(QuorlinTest::waitUntil(
                [&] { return X11Test::colourNear(X11Test::screenPixel(rest + QPoint(60, -60)), tracesDesktopColour, 12); }));
        }
        const QColor desktop = c.desktopWindow ? tracesDesktopColour : root;
        Places places;
        // The pointer's picture, and the spotlight's lit disc with its rim, as the pointer moves a
        // little where it rests.
        restPointerAt(rest, int(settings.spotlightRadius()) + 40, &places);
        if (c.spotlight == Spotlight::fromTheStart) {
            settings.setMode(OverlayMode::spotlight);
            QTest::qWait(800);
        }
        const qsizetype before = finished.size();
        {
            const QuorlinTest::BusyMachine busy;
            recording.toggleRecording(false);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                notePlaces(places, display, recording);
                return settings.isRecording();
            }));
            QElapsedTimer running;
            running.start();
            bool panelShown = false;
            bool spotlightOn = c.spotlight == Spotlight::fromTheStart;
            qint64 nextToast = 0;
            int wiggle = 0;
            while (running.elapsed() < 3000) {
                if (c.surface == Surface::capturePanel && !panelShown && running.elapsed() > 300) {
                    delegate.capturePanelHost()->showCapturePanel(false, true, std::nullopt);
                    panelShown = true;
                }
                if (c.surface == Surface::toasts && running.elapsed() >= nextToast) {
                    ApplicationShell::showToast(L::t(QStringLiteral("녹화 중입니다"), QStringLiteral("Recording")));
                    nextToast += 1200;
                }
                if (c.spotlight == Spotlight::whileRecording && !spotlightOn && running.elapsed() > 900) {
                    settings.setMode(OverlayMode::spotlight);
                    spotlightOn = true;
                }
                // The pointer moves a little where it rests: the spotlight follows it.
                X11Test::movePointerBy(wiggle % 2 ? 3 : -3, 0);
                ++wiggle;
                QTest::qWait(100);
                notePlaces(places, display, recording);
            }
        }
        recording.stopRecording();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.size() == before + 1; }, 60000));
        delegate.capturePanelHost()->hideCapturePanel();
        settings.setMode(OverlayMode::none);
        desktopWindow.reset();

        const auto probed = MediaProbe::probe(finished.last());
        ASSERT_TRUE(probed);
        const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        const QSize size(
            video[0].value(QStringLiteral("width")).toInt(), video[0].value(QStringLiteral("height")).toInt());
        ASSERT_FALSE(places.ours.isEmpty());
        // The places looked at, in the video's pixels: ours, without the pointer's picture and the
        // tray beside them, each a pixel in from where it meets them (the encoder blurs an edge).
        QImage mask(size, QImage::Format_Grayscale8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.scale(double(size.width()) / display.width(), double(size.height()) / display.height());
            for (const QRect& r : places.ours)
                painter.fillRect(r, Qt::white);
            for (const QRect& r : places.pointer)
                painter.fillRect(r.adjusted(-3, -3, 3, 3), Qt::black);
            painter.fillRect(tray.adjusted(-4, 0, 0, 4), Qt::black);
        }
        const QList<QImage> frames = decodedFrames(finished.last(), size, 0);
        ASSERT_GE(frames.size(), 4);
        const double leastShare = c.spotlight == Spotlight::off ? 1.0 : dimmed;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const Stray stray = strayPixels(frames[i], mask, desktop, leastShare);
            EXPECT_LE(stray.count, tracesStrayPixels)
                << "frame " << i << " of " << frames.size() << " shows " << stray.count
                << " pixels of something else than the desktop within " << stray.bounds.x() << "," << stray.bounds.y()
                << " " << stray.bounds.width() << "x" << stray.bounds.height() << " (video pixels) of "
                << qPrintable(finished.last());
            if (stray.count > tracesStrayPixels) {
                frames[i].save(QStringLiteral(QUORLIN_BINARY_DIR "/recording-traces-%1-%2-%3.png")
                                   .arg(QLatin1String(GetParam().name), QLatin1String(c.name))
                                   .arg(i));
                break;
            }
        }
        QTest::qWait(300);
    }

    CaptureStorage::setLocationsProvider({});
    delegate.applicationWillTerminate();
    bare.reset();
    EXPECT_TRUE(CompositingStatus::shared().isCompositingManagerRunning() || !GetParam().compositor);
}

INSTANTIATE_TEST_SUITE_P(Desktops, RecordingTracesX11,
    ::testing::Values(Desktop { "compositing", true }, Desktop { "bare", false }),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });
