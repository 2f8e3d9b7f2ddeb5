// The software mirror window over a scripted frame source.
#include <QuorlinLectureKit/Displays/LiveMirrorWindow.h>

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Capture/FakeDisplayFrameSource.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

TEST(LiveMirrorWindow, StreamsTheSourceOnlyWhenItChangesAndPaintsItAspectFit)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    auto source = std::make_unique<FakeDisplayFrameSource>();
    FakeDisplayFrameSource* frames = source.get();
    LiveMirrorWindow window(screen, screen, std::move(source));

    frames->startError = DisplayCaptureError { DisplayCaptureError::Kind::accessDenied, QStringLiteral("no") };
    EXPECT_FALSE(window.start());
    EXPECT_FALSE(window.isVisible()) << "a mirror that cannot read the source shows nothing";

    frames->startError.reset();
    ASSERT_TRUE(window.start());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(WindowStacker::shared().level(&window), WindowLevel::audienceOutput);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
    const DisplayStreamConfiguration& configuration = frames->lastConfiguration;
    EXPECT_TRUE(configuration.onlyWhenChanged) << "no work while nothing changes";
    EXPECT_LE(configuration.maximumFramesPerSecond, 30);
    EXPECT_FALSE(configuration.filter.leaveOutOwnWindows) << "the audience sees the presenter's ink";
    EXPECT_EQ(configuration.sourceRect.topLeft(), screen->geometry().topLeft());

    // A frame is painted into the aspect-fit rectangle of the source display, black around it.
    QImage frame(QSize(40, 30), QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    frames->deliverFrame(frame);
    EXPECT_EQ(window.frameCount(), 1u);
    window.resize(160, 90);
    const QImage shown = window.grab().toImage();
    const QRectF picture = window.pictureRect(QRectF(0, 0, 160, 90));
    EXPECT_EQ(shown.pixelColor(picture.center().toPoint()), QColor(10, 200, 30));
    // The source display's shape decides the bars (the offscreen screen is 4:3 or wider).
    if (picture.left() >= 1) {
        EXPECT_EQ(shown.pixelColor(0, 45), QColor(Qt::black));
    }
    if (picture.top() >= 1) {
        EXPECT_EQ(shown.pixelColor(80, 0), QColor(Qt::black));
    }
    EXPECT_NEAR(
        picture.width() / picture.height(), double(screen->geometry().width()) / screen->geometry().height(), 0.02);

    window.stop();
    EXPECT_FALSE(frames->isStreaming());
    EXPECT_FALSE(window.isVisible());
}
