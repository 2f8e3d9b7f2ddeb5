// The record card's webcam stage over a scripted camera: the placeholder and the buttons through a
// start, snapshots and a movie from its buttons, and the delayed stop that a quick reopening
// cancels.
#include <QuorlinApp/CapturePanel/VoiceStageButton.h>
#include <QuorlinApp/CapturePanel/WebcamCaptureStage.h>
#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinRecordingKit/Webcam/WebcamCameraAccess.h>
#include <QuorlinRecordingKit/Webcam/WebcamCapturePreview.h>
#include <QuorlinRecordingKit/Webcam/WebcamSnapshotController.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

struct StageRig {
    QTemporaryDir dir;
    FakeCameraSource* camera = nullptr;
    double clock = 10;
    std::unique_ptr<WebcamSnapshotController> controller;
    std::unique_ptr<WebcamCaptureStage> stage;
    QStringList snapshots;
    QStringList movies;
    int closes = 0;

    StageRig()
    {
        WebcamCameraAccess::setStatusProvider([] { return int(WebcamCameraAccess::authorized); });
        WebcamSnapshotController::Environment environment;
        environment.makeCamera = [this] {
            auto fake = std::make_unique<FakeCameraSource>();
            camera = fake.get();
            return std::unique_ptr<CameraSource>(std::move(fake));
        };
        environment.captureDirectory = [this] { return dir.path(); };
        environment.seconds = [this] { return clock; };
        environment.putOnClipboard = [](const QImage&) {};
        controller = std::make_unique<WebcamSnapshotController>(environment);
        stage = std::make_unique<WebcamCaptureStage>(*controller,
            WebcamCaptureStage::Actions { [this] { ++closes; }, [this](const QString& path) { snapshots << path; },
                [this](const QString& path) { movies << path; } });
        stage->resize(320, WebcamCaptureStage::stageHeight);
    }
    ~StageRig()
    {
        stage.reset();
        WebcamCameraAccess::setStatusProvider({});
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            camera->deliver(FakeCameraSource::testFrame(QSize(640, 480), QColor(30, 90, 200)));
            clock += 1.0 / 24;
        }
    }
};

} // namespace

TEST(WebcamCaptureStage, ShowsThePictureAndSavesFromItsButtons)
{
    StageRig rig;
    EXPECT_EQ(rig.stage->placeholderText(), QStringLiteral("Preparing webcam"));
    EXPECT_TRUE(rig.stage->snapshotButton()->face().disabled);
    EXPECT_TRUE(rig.stage->movieButton()->face().disabled);
    EXPECT_FALSE(rig.stage->closeButton()->face().disabled);

    rig.stage->show();
    ASSERT_TRUE(rig.controller->isRunning());
    EXPECT_TRUE(rig.stage->preview()->isVisible());
    EXPECT_FALSE(rig.stage->snapshotButton()->face().disabled);
    rig.frames(3);
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(rig.stage->snapshotButton(), Qt::LeftButton);
        QTest::mouseClick(rig.stage->movieButton(), Qt::LeftButton);
        EXPECT_EQ(rig.stage->movieButton()->face().title, QStringLiteral("Stop"));
        EXPECT_TRUE(rig.stage->movieButton()->face().filled);
        rig.frames(24);
        QTest::mouseClick(rig.stage->movieButton(), Qt::LeftButton);
        EXPECT_EQ(rig.stage->movieButton()->face().title, QStringLiteral("Record"));
    }
    EXPECT_EQ(rig.snapshots.size(), 2);
    EXPECT_EQ(rig.movies.size(), 2);
    QTest::mouseClick(rig.stage->closeButton(), Qt::LeftButton);
    EXPECT_EQ(rig.closes, 1);
}

TEST(WebcamCaptureStage, HidingStopsTheCameraUnlessTheStageComesBackAtOnce)
{
    StageRig rig;
    rig.stage->show();
    ASSERT_TRUE(rig.controller->isRunning());
    // Hidden and shown again within 0.05 s: the camera keeps running.
    rig.stage->hide();
    EXPECT_TRUE(rig.stage->hasPendingStop());
    rig.stage->show();
    EXPECT_FALSE(rig.stage->hasPendingStop());
    QTest::qWait(WebcamCaptureStage::stopDelayMilliseconds * 3);
    EXPECT_TRUE(rig.controller->isRunning());
    EXPECT_EQ(rig.camera->startCount, 1);
    // Hidden for good: stopped shortly after.
    rig.stage->hide();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !rig.controller->isRunning(); }));
    EXPECT_FALSE(rig.camera->isRunning());
}

TEST(WebcamCaptureStage, WithoutACameraThePlaceholderSaysSo)
{
    FakeCameraSource::setScriptedCameras({});
    StageRig rig;
    rig.stage->show();
    FakeCameraSource::setScriptedCameras({ QStringLiteral("/dev/video0") });
    EXPECT_FALSE(rig.controller->isRunning());
    EXPECT_EQ(rig.stage->placeholderText(), QStringLiteral("No available webcam was found."));
    EXPECT_TRUE(rig.stage->snapshotButton()->face().disabled);
    EXPECT_FALSE(rig.stage->preview()->isVisible());
}
