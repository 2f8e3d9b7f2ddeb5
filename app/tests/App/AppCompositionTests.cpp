// The application as the delegate composes it, on the platform's fakes, used once through each
// family of tools: an area capture from its registered key to the PNG in the capture folder, a
// screen recording started and stopped with its key to an MP4 there (and one of a region the area
// selector hands over as a video), a slide deck handed to the application into drawing mode
// (which records a lecture session), and that session opened in the replay window. Nothing here sets a hook of its own: a connection the composition forgets
// fails this test.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/RegionSelectorPresenter.h>
#include <QuorlinApp/Controller/HotkeyCommands.h>
#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinApp/Lecture/SlideDeckOpening.h>
#include <QuorlinApp/Lecture/WindowCommands.h>
#include <QuorlinApp/Recording/RecordingCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotDisplay.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyActionID.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>
#include <QuorlinPlatform/Capture/FakeRecordingFrameSource.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <PlatformModeScope.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// The screen a screenshot reads: one colour everywhere.
class PaintedScreen : public ScreenImageSource {
public:
    QImage grab(const QRect& nativeRect, QString* error) override
    {
        if (nativeRect.isEmpty()) {
            if (error)
                *error = QStringLiteral("empty rectangle");
            return {};
        }
        QImage image(nativeRect.size(), QImage::Format_RGB32);
        image.fill(QColor(30, 144, 255));
        return image;
    }
    bool leavesOutOwnWindows() const override { return true; }
};

// The recorder's clock: monotonic seconds.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QStringList filesIn(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::Files, QDir::Name);
}

// Finishes the selection the key opened, as a drag over `rectQt` (Qt points) would.
void completeSelection(AppDelegate& delegate, const QRectF& rectQt, const SelectionResult::Kind& kind)
{
    const QList<RegionSelectorWindow*> windows = delegate.captureCommands().regionSelector().regionSelectorWindows();
    ASSERT_FALSE(windows.isEmpty()) << "the key opened no selector";
    windows.first()->onComplete(SelectionResult::region(ScreenCoordinates::fromQt(rectQt), kind, 0));
}

class AppComposition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The defaults of a new installation: a microphone chosen by an earlier case of the
        // process would make the recording ask about it in a dialog no one answers here.
        UserDefaults::standard().clear();
        ASSERT_TRUE(captures.isValid());
        CaptureStorage::setLocationsProvider([this] { return CaptureStorage::Locations { captures.path(), captures.path() }; });
        ScreenshotManager::Environment screenshots;
        screenshots.imageSource = std::make_shared<PaintedScreen>();
        // The offscreen displays, known to the fake display service by a number of their own.
        screenshots.displays = [] {
            QList<ScreenshotDisplay> displays = ScreenshotDisplay::current();
            for (qsizetype i = 0; i < displays.size(); ++i) {
                if (displays[i].id == 0)
                    displays[i].id = quint32(i + 1);
            }
            return displays;
        };
        ScreenshotManager::setEnvironment(screenshots);
        FakeAudioCaptureSource::setScriptedDevices(QList<AudioCaptureSource::Device> {});
    }

    void TearDown() override
    {
        ScreenshotManager::setEnvironment({});
        CaptureStorage::setLocationsProvider({});
        FakeAudioCaptureSource::setScriptedDevices(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const QuorlinTest::PlatformModeScope fakes { true };
    QTemporaryDir captures;
    QTemporaryDir decks;
};

} // namespace

TEST_F(AppComposition, EachFamilyWorksThroughTheComposedApplication)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect display = screen->geometry();

    // An area capture: the registered key, a drag, the PNG in the capture folder.
    delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.area")));
    const QRectF area(display.x() + 40, display.y() + 30, 200, 120);
    ASSERT_NO_FATAL_FAILURE(completeSelection(delegate, area, SelectionResult::Kind::screenshot()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !filesIn(captures.path(), QStringLiteral("*.png")).isEmpty(); }))
        << "no screenshot reached the capture folder";
    const QStringList shots = filesIn(captures.path(), QStringLiteral("*.png"));
    ASSERT_EQ(shots.size(), 1);
    const QImage shot(QDir(captures.path()).filePath(shots.first()));
    EXPECT_EQ(shot.size(), QSize(200, 120) * screen->devicePixelRatio());
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(30, 144, 255));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.pointerOverlaySuppression().depth() == 0; }))
        << "the capture kept the live tools hidden";

    // A screen recording: its key, a region, the countdown, frames, its key again, the MP4.
    RecordingCommands& recording = delegate.recordingCommands();
    ScreenRecordingManager& recorder = recording.recorder();
    delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("recording.toggle")));
    const QRectF region(display.x() + 100, display.y() + 80, 320, 240);
    ASSERT_NO_FATAL_FAILURE(completeSelection(delegate, region, SelectionResult::Kind::video()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.isRecording(); })) << "the recording never started";
    // A second of changing pictures of the recorded size, with a tone on the system output.
    const auto feed = [&](const QSize& pixels) {
        auto* frames = dynamic_cast<FakeRecordingFrameSource*>(recorder.frameSource());
        ASSERT_NE(frames, nullptr);
        const double start = steadySeconds();
        for (int i = 0; i < 30; ++i) {
            QImage picture(pixels, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 12) % 360, 200, 220));
            frames->deliver(picture, start + i / 30.0);
            if (auto* audio = dynamic_cast<FakeAudioCaptureSource*>(recorder.systemAudioSource())) {
                std::vector<float> samples(1600 * 2);
                for (int s = 0; s < 1600; ++s)
                    samples[s * 2] = samples[s * 2 + 1] = 0.2f * float(std::sin(2 * M_PI * 440 * s / 48000.0));
                audio->deliver(samples.data(), 1600, start + i / 30.0);
            }
        }
        recorder.drainOutputQueue();
    };
    const QSize pixels = (region.size() * screen->devicePixelRatio()).toSize();
    ASSERT_NO_FATAL_FAILURE(feed(pixels));
    delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("recording.toggle")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !recorder.isRecording() && !recorder.isStopping(); }));
    const QStringList videos = filesIn(captures.path(), QStringLiteral("Quorlin Recording *.mp4"));
    ASSERT_EQ(videos.size(), 1) << "the stop left no recording in the capture folder";
    const std::optional<QJsonObject> probed = MediaProbe::probe(QDir(captures.path()).filePath(videos.first()));
    ASSERT_TRUE(probed) << "ffprobe cannot read the recording";
    const QList<QJsonObject> video = MediaProbe::streams(*probed, QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video.first().value(QStringLiteral("width")).toInt(), pixels.width());
    EXPECT_EQ(video.first().value(QStringLiteral("height")).toInt(), pixels.height());

    // A region chosen in the area selector as a video: the capture hands it to the recorder.
    delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.area")));
    const QRectF videoRegion(display.x() + 60, display.y() + 50, 240, 160);
    ASSERT_NO_FATAL_FAILURE(completeSelection(delegate, videoRegion, SelectionResult::Kind::video()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.isRecording(); }))
        << "the area selector's video region started no recording";
    const QSize videoPixels = (videoRegion.size() * screen->devicePixelRatio()).toSize();
    ASSERT_NO_FATAL_FAILURE(feed(videoPixels));
    delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("recording.toggle")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !recorder.isRecording() && !recorder.isStopping(); }));
    QStringList both = filesIn(captures.path(), QStringLiteral("Quorlin Recording *.mp4"));
    both.removeAll(videos.first());
    ASSERT_EQ(both.size(), 1);
    const std::optional<QJsonObject> second = MediaProbe::probe(QDir(captures.path()).filePath(both.first()));
    ASSERT_TRUE(second);
    const QList<QJsonObject> secondVideo = MediaProbe::streams(*second, QStringLiteral("video"));
    ASSERT_EQ(secondVideo.size(), 1);
    EXPECT_EQ(secondVideo.first().value(QStringLiteral("width")).toInt(), videoPixels.width());
    EXPECT_EQ(secondVideo.first().value(QStringLiteral("height")).toInt(), videoPixels.height());

    // A slide deck handed to the application: drawing mode on its pages, with a lecture session.
    settings.setAutoRecordSession(true);
    QList<DeckFixtures::Page> pages(2, DeckFixtures::Page { QSizeF(800, 600), 0, Qt::white, {} });
    const QString deck = decks.filePath(QStringLiteral("week1.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck, DeckFixtures::pdf(pages)));
    delegate.openFiles({ deck });
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return !delegate.slideDeckOpening().isBusy() && delegate.slideDeckOpening().queuedLoads() == 0; }));
    EXPECT_EQ(settings.slideDeckLoader()->pageCount(), 2);
    EXPECT_EQ(settings.mode(), OverlayMode::draw);
    ASSERT_TRUE(settings.sessionRecorder()->isRecording()) << "drawing on a deck records the lecture";

    // Leaving drawing mode saves the session; handed to the application, the replay opens it.
    settings.setMode(OverlayMode::none);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !settings.sessionRecorder()->isRecording(); }));
    const std::optional<QUrl> sessions = settings.sessionStorageURL();
    ASSERT_TRUE(sessions);
    QString sessionFile;
    for (const QFileInfo& file : QDir(sessions->toLocalFile()).entryInfoList(QDir::Files, QDir::Time)) {
        if (WindowCommands::isSessionFile(file.filePath())) {
            sessionFile = file.filePath();
            break;
        }
    }
    ASSERT_FALSE(sessionFile.isEmpty()) << "no session was saved in " << sessions->toLocalFile().toStdString();
    delegate.openFiles({ sessionFile });
    SessionReplayWindow* replay = delegate.windowCommands().sessionReplayWindow();
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->isVisible());
    SessionReplayModel& model = replay->view().model();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !model.isLoading() && model.session().has_value(); }))
        << "the replay did not load the session";
    ASSERT_TRUE(model.sessionURL());
    EXPECT_EQ(QFileInfo(model.sessionURL()->toLocalFile()).canonicalFilePath(), QFileInfo(sessionFile).canonicalFilePath());

    delegate.applicationWillTerminate();
    SessionReplayModel::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs);
}
