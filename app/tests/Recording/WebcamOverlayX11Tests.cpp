// The webcam overlay on a real X server, as a presenter uses it: while presenting, Ctrl+W shows the
// round camera picture in its corner and hides it again, several times in one run; the picture
// moves, the corners outside the circle show what lies beneath (no square, with or without a
// compositing manager), and the overlay can be dragged towards another corner.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Controller/PermissionFlows.h>
#include <QuorlinApp/Recording/RecordingCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "X11Keycodes.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Storage/CaptureStorage.h>

#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>
#include <QuorlinRecordingKit/Webcam/WebcamCameraAccess.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

QImage grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(WebcamOverlayX11, TheShortcutShowsAndHidesTheRoundCameraPictureWhilePresenting)
{
    QUORLIN_REQUIRE_X11();
    WebcamCameraAccess::setStatusProvider([] { return int(WebcamCameraAccess::authorized); });
    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    // The teacher puts the launch's capture panel away before presenting: while it is up it holds
    // the keyboard, the shortcuts with it.
    delegate.capturePanelHost()->hideCapturePanel();
    AppSettings& settings = *delegate.settings();
    settings.setWebcamPIPEnabled(false);
    settings.setWebcamPIPCorner(WebcamPIPWindow::Corner::bottomRight);
    settings.setWebcamPIPShape(WebcamPIPWindow::Shape::circle);
    settings.setWebcamDeviceUID(std::nullopt);
    FakeCameraSource* camera = nullptr;
    delegate.permissionFlows().hooks.makeWebcamWindow = [&] {
        auto fake = std::make_unique<FakeCameraSource>();
        fake->setGeneratesFrames(true);
        camera = fake.get();
        return std::make_unique<WebcamPIPWindow>(&settings, std::move(fake));
    };

    settings.setMode(OverlayMode::presentation);
    QTest::qWait(1500);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect expected(WebcamPIPWindow::cornerOrigin(WebcamPIPWindow::Corner::bottomRight, available,
                             QSize(WebcamPIPWindow::mediumSide, WebcamPIPWindow::mediumSide)),
        QSize(WebcamPIPWindow::mediumSide, WebcamPIPWindow::mediumSide));
    const QImage beneath = grab(expected);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, wKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return delegate.permissionFlows().webcamWindow() && delegate.permissionFlows().webcamWindow()->isVisible();
        })) << "Ctrl+W shows the overlay";
        EXPECT_TRUE(settings.webcamPIPEnabled());
        WebcamPIPWindow* window = delegate.permissionFlows().webcamWindow();
        ASSERT_TRUE(camera && camera->isRunning());
        EXPECT_EQ(window->geometry(), expected);

        // The camera picture shows inside the circle and moves; the square's corners show what
        // was there before.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage shown = grab(expected);
            return shown.pixel(110, 40) != beneath.pixel(110, 40) || shown.pixel(110, 110) != beneath.pixel(110, 110);
        }));
        const QImage first = grab(expected);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return grab(expected) != first; })) << "the picture moves";
        const QImage shown = grab(expected);
        for (const QPoint corner : { QPoint(3, 3), QPoint(216, 3), QPoint(3, 216), QPoint(216, 216) })
            EXPECT_EQ(shown.pixel(corner), beneath.pixel(corner)) << corner.x() << "," << corner.y();

        // Dragged up and to the left by the pointer, as a person drags it.
        const QPoint grip = window->geometry().center();
        ASSERT_TRUE(X11Test::movePointerTo(grip.x(), grip.y()));
        QTest::qWait(100);
        ASSERT_TRUE(X11Test::pressButton(1));
        for (int step = 1; step <= 10; ++step) {
            ASSERT_TRUE(X11Test::movePointerTo(grip.x() - step * 60, grip.y() - step * 40));
            QTest::qWait(30);
        }
        ASSERT_TRUE(X11Test::releaseButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window->pos() == expected.topLeft() - QPoint(600, 400); }))
            << window->pos().x() << "," << window->pos().y();
        EXPECT_EQ(settings.webcamPIPCorner(), WebcamPIPWindow::Corner::bottomRight) << "a drag is no corner choice";

        // Ctrl+W again hides it and stops the camera.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, wKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window->isVisible(); })) << "Ctrl+W hides the overlay";
        EXPECT_FALSE(settings.webcamPIPEnabled());
        EXPECT_FALSE(camera->isRunning());
        // The next show puts it back into its corner.
    }

    settings.setMode(OverlayMode::none);
    QCoreApplication::processEvents();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(delegate.permissionFlows().webcamWindow()->hasPreparedForClose());
    WebcamCameraAccess::setStatusProvider({});
}

namespace {

// The mean distance of two pictures' colours, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)))
                / 3.0;
        }
    return sum / (a.width() * a.height());
}

// One frame of a movie at `seconds`, decoded by ffmpeg.
QImage movieFrame(const QString& movie, double seconds, const QString& folder)
{
    const QString picture = QDir(folder).filePath(QStringLiteral("frame-%1.png").arg(int(seconds * 1000)));
    if (!MediaProbe::ffmpeg({ QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
            QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), movie, QStringLiteral("-frames:v"),
            QStringLiteral("1"), picture }))
        return {};
    return QImage(picture).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The recording HUD's webcam button while recording, as a presenter uses it: two recordings in one
// launch begin with the overlay on; a click on the HUD's camera button takes the overlay off the
// screen and out of the video, and further clicks cannot bring it back until the recording ends
// (the button is dimmed and says why). Between the recordings the overlay comes back.
TEST(WebcamOverlayX11, TheRecordingHUDButtonTakesTheOverlayOffTheScreenAndOutOfTheVideo)
{
    QUORLIN_REQUIRE_X11();
    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    CaptureStorage::setLocationsProvider([&] { return CaptureStorage::Locations { downloads.path(), {} }; });
    WebcamCameraAccess::setStatusProvider([] { return int(WebcamCameraAccess::authorized); });
    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setWebcamPIPEnabled(false);
    settings.setWebcamPIPCorner(WebcamPIPWindow::Corner::bottomRight);
    settings.setWebcamPIPShape(WebcamPIPWindow::Shape::rounded);
    settings.setWebcamDeviceUID(std::nullopt);
    settings.setRecordingCountdownSeconds(0);
    settings.setRecordingAudioDeviceUID(std::nullopt);
    settings.setRecordingCaptureSystemAudio(false);
    settings.setRecordingAutoEnableEffects(false);
    FakeCameraSource* camera = nullptr;
    delegate.permissionFlows().hooks.makeWebcamWindow = [&] {
        auto fake = std::make_unique<FakeCameraSource>();
        fake->setGeneratesFrames(true);
        camera = fake.get();
        return std::make_unique<WebcamPIPWindow>(&settings, std::move(fake));
    };
    QStringList finished;
    RecordingCommands& recording = delegate.recordingCommands();
    recording.hooks.openTrim = [&](const QString& path) { finished << path; };

    // The launch shows the capture panel a few times in its first seconds.
    QTest::qWait(4000);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const QSize side(WebcamPIPWindow::mediumSide, WebcamPIPWindow::mediumSide);
    const QRect overlay(WebcamPIPWindow::cornerOrigin(WebcamPIPWindow::Corner::bottomRight, available, side), side);
    // The region recorded: the overlay's corner of the screen, the overlay 100 px in from its left
    // and top edges.
    const QRect region(overlay.topLeft() - QPoint(100, 100), QSize(336, 336));
    const QRect inVideo(QPoint(100, 100), side);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        settings.setWebcamPIPEnabled(true);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return delegate.permissionFlows().webcamWindow() && delegate.permissionFlows().webcamWindow()->isVisible()
                && camera && camera->isRunning();
        }));
        WebcamPIPWindow* window = delegate.permissionFlows().webcamWindow();
        ASSERT_EQ(window->geometry(), overlay);
        QTest::qWait(300);

        // As when the recording is started from the panel or the selector: the panel goes first.
        recording.hooks.hideCapturePanel();
        recording.startRegionRecording(screen, ScreenCoordinates::fromQt(QRectF(region)));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return settings.isRecording() && recording.hudWindow() && recording.hudWindow()->isVisible(); }));
        RecordingHUDWindow* hud = recording.hudWindow();
        ASSERT_TRUE(hud->hasWebcamControl());
        EXPECT_EQ(hud->toolTipAt(hud->webcamButtonRect().center()), QStringLiteral("Turn off webcam PIP"));
        QTest::qWait(1500);

        // The camera button takes the overlay away, and the camera stops.
        const QPoint button = hud->mapToGlobal(hud->webcamButtonRect().center());
        const QRect buttonArea(hud->mapToGlobal(hud->webcamButtonRect().topLeft()), hud->webcamButtonRect().size());
        const QImage lit = grab(buttonArea);
        ASSERT_TRUE(X11Test::movePointerTo(button.x(), button.y()));
        QTest::qWait(100);
        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window->isVisible(); }))
            << "the HUD hides the overlay; HUD at " << hud->geometry().x() << "," << hud->geometry().y() << " button "
            << button.x() << "," << button.y();
        EXPECT_FALSE(settings.webcamPIPEnabled());
        EXPECT_FALSE(camera->isRunning());
        EXPECT_EQ(hud->toolTipAt(hud->webcamButtonRect().center()),
            QStringLiteral("Webcam PIP cannot be turned on after recording has started."));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return meanDifference(grab(buttonArea), lit) > 8; }))
            << "the button looks off and dimmed";

        // More clicks cannot bring it back while the recording runs.
        for (int click = 0; click < 2; ++click) {
            QTest::qWait(400);
            ASSERT_TRUE(X11Test::clickButton(1));
            QTest::qWait(400);
            EXPECT_FALSE(settings.webcamPIPEnabled());
            EXPECT_FALSE(window->isVisible());
        }
        QTest::qWait(1000);

        recording.stopRecording();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.size() == round + 1; }));
        EXPECT_FALSE(hud->isVisible());

        // In the video the overlay is there at first and gone at the end.
        const auto probed = MediaProbe::probe(finished.last());
        ASSERT_TRUE(probed);
        const double duration = probed->value(QStringLiteral("format"))
                                    .toObject()
                                    .value(QStringLiteral("duration"))
                                    .toString()
                                    .toDouble();
        ASSERT_GT(duration, 3.0);
        const QImage first = movieFrame(finished.last(), 0.5, downloads.path()).scaled(region.size());
        const QImage last = movieFrame(finished.last(), duration - 0.3, downloads.path()).scaled(region.size());
        ASSERT_FALSE(first.isNull() || last.isNull());
        const QImage beneath = grab(QRect(region.topLeft() + inVideo.topLeft(), inVideo.size()));
        EXPECT_GT(meanDifference(first.copy(inVideo), beneath), 20) << "the overlay is in the video's first part";
        EXPECT_LT(meanDifference(last.copy(inVideo), beneath), 10) << "and gone once the HUD turned it off";
    }

    CaptureStorage::setLocationsProvider({});
    delegate.applicationWillTerminate();
    WebcamCameraAccess::setStatusProvider({});
}
