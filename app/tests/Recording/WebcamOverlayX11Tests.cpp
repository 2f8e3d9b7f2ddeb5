// The webcam overlay on a real X server, as a presenter uses it: while presenting, Ctrl+W shows the
// round camera picture in its corner and hides it again, several times in one run; the picture
// moves, the corners outside the circle show what lies beneath (no square, with or without a
// compositing manager), and the overlay can be dragged towards another corner.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/PermissionFlows.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>
#include <QuorlinRecordingKit/Webcam/WebcamCameraAccess.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

constexpr int controlKey = 37;
constexpr int wKey = 25;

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
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] {
                return delegate.permissionFlows().webcamWindow()
                    && delegate.permissionFlows().webcamWindow()->isVisible();
            },
            5000))
            << "Ctrl+W shows the overlay";
        EXPECT_TRUE(settings.webcamPIPEnabled());
        WebcamPIPWindow* window = delegate.permissionFlows().webcamWindow();
        ASSERT_TRUE(camera && camera->isRunning());
        EXPECT_EQ(window->geometry(), expected);

        // The camera picture shows inside the circle and moves; the square's corners show what
        // was there before.
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] {
                const QImage shown = grab(expected);
                return shown.pixel(110, 40) != beneath.pixel(110, 40)
                    || shown.pixel(110, 110) != beneath.pixel(110, 110);
            },
            5000));
        const QImage first = grab(expected);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return grab(expected) != first; }, 5000)) << "the picture moves";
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
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return window->pos() == expected.topLeft() - QPoint(600, 400); }, 3000))
            << window->pos().x() << "," << window->pos().y();
        EXPECT_EQ(settings.webcamPIPCorner(), WebcamPIPWindow::Corner::bottomRight) << "a drag is no corner choice";

        // Ctrl+W again hides it and stops the camera.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, wKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window->isVisible(); }, 5000)) << "Ctrl+W hides the overlay";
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
