#include <QuorlinPlatform/Camera/CameraOwner.h>
#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinPlatform/Camera/SharedCameraSource.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QTest>

TEST(CameraSource, TheBestModeIsTheLargestSmoothOneUpToFullHD)
{
    struct Case {
        const char* name;
        QList<CameraMode> modes;
        std::optional<qsizetype> best;
    } cases[] = {
        { "none", {}, std::nullopt },
        { "a webcam", { { { 640, 480 }, 5, 30 }, { { 1280, 720 }, 5, 30 }, { { 1920, 1080 }, 5, 30 } }, 2 },
        { "full HD only slowly", { { { 640, 480 }, 5, 30 }, { { 1280, 720 }, 5, 30 }, { { 1920, 1080 }, 5, 5 } }, 1 },
        { "larger than full HD", { { { 3840, 2160 }, 5, 30 }, { { 1280, 720 }, 5, 30 } }, 1 },
        { "nothing smooth", { { { 640, 480 }, 5, 15 }, { { 1280, 720 }, 5, 10 } }, 1 },
        { "only too large", { { { 4096, 2160 }, 5, 30 }, { { 3840, 2160 }, 5, 30 } }, 1 },
        { "of one size, the one with 24", { { { 1280, 720 }, 30, 60 }, { { 1280, 720 }, 5, 30 } }, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraSource::bestMode(c.modes), c.best) << c.name;
}

// The overlay and the record card's stage each hold a client: one device start, frames to both,
// the device runs until the last client stops, and a failure reaches every client.
TEST(CameraSharing, ClientsShareOneRunningDevice)
{
    auto device = std::make_unique<FakeCameraSource>();
    FakeCameraSource* fake = device.get();
    fake->setGeneratesFrames(true);
    auto owner = std::make_shared<CameraOwner>(std::move(device));
    SharedCameraSource overlay(owner);
    SharedCameraSource stage(owner);
    QList<QSize> overlayFrames;
    QList<QSize> stageFrames;
    QObject::connect(&overlay, &CameraSource::frameArrived, [&](const QImage& f) { overlayFrames << f.size(); });
    QObject::connect(&stage, &CameraSource::frameArrived, [&](const QImage& f) { stageFrames << f.size(); });

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int starts = fake->startCount;
        overlayFrames.clear();
        stageFrames.clear();
        QString error;
        ASSERT_TRUE(overlay.start(std::nullopt, &error));
        ASSERT_TRUE(stage.start(QStringLiteral("default"), &error));
        EXPECT_EQ(fake->startCount, starts + 1) << "the second client joins the running device";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return overlayFrames.size() >= 3 && stageFrames.size() >= 3; }));
        EXPECT_EQ(overlayFrames.last(), QSize(1280, 720)) << "the fake camera's best mode";
        EXPECT_EQ(stage.currentFrame().size(), QSize(1280, 720));
        EXPECT_EQ(stage.currentDeviceID(), QStringLiteral("/dev/video0"));

        overlay.stop();
        EXPECT_FALSE(overlay.isRunning());
        EXPECT_TRUE(stage.isRunning());
        const qsizetype seen = stageFrames.size();
        const qsizetype overlaySeen = overlayFrames.size();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return stageFrames.size() >= seen + 3; }));
        EXPECT_EQ(overlayFrames.size(), overlaySeen) << "a stopped client gets no frames";
        stage.stop();
        EXPECT_FALSE(fake->isRunning());
    }

    QStringList failures;
    QObject::connect(&overlay, &CameraSource::failed, [&](const QString& r) { failures << "overlay " + r; });
    QObject::connect(&stage, &CameraSource::failed, [&](const QString& r) { failures << "stage " + r; });
    ASSERT_TRUE(overlay.start(std::nullopt, nullptr));
    ASSERT_TRUE(stage.start(std::nullopt, nullptr));
    fake->breakDown(QStringLiteral("busy"));
    EXPECT_EQ(failures, (QStringList { "overlay busy", "stage busy" }));
    EXPECT_FALSE(overlay.isRunning());
    EXPECT_FALSE(stage.isRunning());
    // Both can start again afterwards.
    ASSERT_TRUE(stage.start(std::nullopt, nullptr));
    EXPECT_TRUE(fake->isRunning());
}
