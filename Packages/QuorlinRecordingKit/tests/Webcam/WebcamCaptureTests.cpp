// The webcam stage's model over a scripted camera: the camera check, snapshots (file, name,
// clipboard, status), webcam movies checked with ffprobe, and the real camera adapter on a
// machine without a camera.
#include "Recorder/MediaProbe.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinRecordingKit/Webcam/WebcamCameraAccess.h>
#include <QuorlinRecordingKit/Webcam/WebcamCapturePreview.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPSettingsProviding.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>
#include <QuorlinRecordingKit/Webcam/WebcamSnapshotController.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <PlatformModeScope.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <sys/fsuid.h>
#include <thread>
#include <unistd.h>

namespace {

struct WebcamRig {
    QTemporaryDir dir;
    FakeCameraSource* camera = nullptr;
    double clock = 100.0;
    QDateTime now { QDate(2026, 3, 3), QTime(14, 5, 9, 123) };
    QList<QImage> clipboard;
    std::unique_ptr<WebcamSnapshotController> controller;

    WebcamRig()
    {
        WebcamCameraAccess::setStatusProvider([] { return int(WebcamCameraAccess::authorized); });
        WebcamSnapshotController::Environment environment;
        environment.makeCamera = [this] {
            auto fake = std::make_unique<FakeCameraSource>();
            camera = fake.get();
            return std::unique_ptr<CameraSource>(std::move(fake));
        };
        environment.captureDirectory = [this] { return dir.path(); };
        environment.now = [this] { return now; };
        environment.seconds = [this] { return clock; };
        environment.putOnClipboard = [this](const QImage& image) { clipboard << image; };
        controller = std::make_unique<WebcamSnapshotController>(environment);
    }
    ~WebcamRig() { WebcamCameraAccess::setStatusProvider({}); }

    void frames(int count, const QColor& colour = QColor(40, 160, 90))
    {
        for (int i = 0; i < count; ++i) {
            camera->deliver(FakeCameraSource::testFrame(QSize(640, 480), colour));
            clock += 1.0 / 24;
        }
    }
};

std::optional<QString> noPath;

} // namespace

TEST(WebcamCameraAccess, StatusesGiveTheirOutcomeAndMarkTheAttempt)
{
    const struct {
        int status;
        QString name;
        WebcamCameraAccess::CameraPermissionResult result;
    } cases[] = {
        { WebcamCameraAccess::authorized, QStringLiteral("authorized"), WebcamCameraAccess::CameraPermissionResult::granted },
        { WebcamCameraAccess::denied, QStringLiteral("denied"), WebcamCameraAccess::CameraPermissionResult::denied },
        { WebcamCameraAccess::restricted, QStringLiteral("restricted"),
            WebcamCameraAccess::CameraPermissionResult::restricted },
        { 7, QStringLiteral("unknown(7)"), WebcamCameraAccess::CameraPermissionResult::denied },
    };
    const QString key = QString::fromLatin1(WebcamCameraAccess::requestAttemptedKey);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        UserDefaults::standard().setValue(key, false);
        WebcamCameraAccess::setStatusProvider([&c] { return c.status; });
        std::optional<WebcamCameraAccess::CameraPermissionResult> answer;
        WebcamCameraAccess::requestCameraPermission([&](auto result) { answer = result; });
        // Answered before the call returns.
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.result);
        EXPECT_EQ(WebcamCameraAccess::statusName(c.status), c.name);
        EXPECT_TRUE(UserDefaults::standard().value(key).toBool());
    }
    WebcamCameraAccess::setStatusProvider({});

    // The video nodes: none at all, or one that opens, mean authorised.
    QTemporaryDir dev;
    EXPECT_EQ(WebcamCameraAccess::nodeStatus(dev.path()), WebcamCameraAccess::authorized);
    QFile node(dev.filePath(QStringLiteral("video0")));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    EXPECT_EQ(WebcamCameraAccess::nodeStatus(dev.path()), WebcamCameraAccess::authorized);
}

// Checks the video nodes as a user outside the "video" group would: a root test process takes the
// identity of "nobody" for file access (losing the right to bypass file modes) on a thread of its own.
int nodeStatusAsOrdinaryUser(const QString& directory)
{
    int status = -1;
    std::thread([&] {
        const bool root = ::geteuid() == 0;
        if (root) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
        status = WebcamCameraAccess::nodeStatus(directory);
        if (root) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }).join();
    return status;
}

TEST(WebcamCameraAccess, VideoNodesThatAllRefuseTheUserMeanDenied)
{
    // "-": a node the user may not open; "r": one that opens; "l": a node whose device is gone.
    const struct {
        const char* name;
        const char* entries;
        int status;
    } cases[] = {
        { "the only node refuses", "-video0", WebcamCameraAccess::denied },
        { "every node refuses", "-video0 -video1 -video2", WebcamCameraAccess::denied },
        { "one of them opens", "-video0 rvideo1", WebcamCameraAccess::authorized },
        { "a refusal and a vanished device", "-video0 lvideo1", WebcamCameraAccess::authorized },
        { "refusing nodes that are no cameras", "-vbi0 -video-extra", WebcamCameraAccess::authorized },
    };
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dev;
        ASSERT_TRUE(QFile::setPermissions(dev.path(), readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        for (const QString& entry : QString::fromLatin1(c.entries).split(u' ', Qt::SkipEmptyParts)) {
            const QString path = dev.filePath(entry.mid(1));
            if (entry.startsWith(u'l')) {
                ASSERT_TRUE(QFile::link(dev.filePath(QStringLiteral("gone")), path));
                continue;
            }
            QFile node(path);
            ASSERT_TRUE(node.open(QIODevice::WriteOnly));
            node.close();
            ASSERT_TRUE(QFile::setPermissions(path, entry.startsWith(u'r') ? readable : QFile::Permissions()));
        }
        EXPECT_EQ(nodeStatusAsOrdinaryUser(dev.path()), c.status);
    }
}

TEST(WebcamSnapshotController, SnapshotsAreSavedUnderFreeNamesAndCopied)
{
    WebcamRig rig;
    // Not started: asked to wait, answered at once.
    std::optional<QString> saved = QStringLiteral("unset");
    rig.controller->capture([&](const std::optional<QString>& path) { saved = path; });
    EXPECT_EQ(saved, noPath);
    EXPECT_EQ(rig.controller->statusMessage(), QStringLiteral("Try again once the webcam is ready."));

    rig.controller->start();
    EXPECT_TRUE(rig.controller->isRunning());
    EXPECT_FALSE(rig.controller->statusMessage());
    EXPECT_EQ(rig.camera->currentDeviceID(), QStringLiteral("/dev/video0"));
    // Running, but no picture yet.
    rig.controller->capture([&](const std::optional<QString>& path) { saved = path; });
    EXPECT_EQ(saved, noPath);
    EXPECT_EQ(rig.controller->statusMessage(), QStringLiteral("Could not create photo data."));
    EXPECT_TRUE(rig.controller->isRunning());

    rig.frames(1, QColor(200, 30, 30));
    QStringList files;
    for (int shot = 0; shot < 2; ++shot) {
        rig.controller->capture([&](const std::optional<QString>& path) {
            if (path)
                files << *path;
        });
    }
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("Quorlin Shot - Webcam - 2026-03-03 14.05.09.123.jpg"));
    EXPECT_EQ(QFileInfo(files[1]).fileName(), QStringLiteral("Quorlin Shot - Webcam - 2026-03-03 14.05.09.123 (2).jpg"));
    QImageReader reader(files[0]);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage written = reader.read();
    EXPECT_EQ(written.size(), QSize(640, 480));
    EXPECT_NEAR(written.pixelColor(600, 400).red(), 200, 12);
    ASSERT_EQ(rig.clipboard.size(), 2);
    EXPECT_EQ(rig.clipboard[0].size(), QSize(640, 480));
    EXPECT_EQ(rig.controller->statusMessage(), QStringLiteral("Saved webcam snapshot."));
}

TEST(WebcamSnapshotController, AMovieToggledTwiceIsAMovWithoutSound)
{
    WebcamRig rig;
    rig.controller->start();
    rig.frames(2);
    QStringList firstCall;
    int secondCalls = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        firstCall.clear();
        secondCalls = 0;
        rig.now = rig.now.addSecs(1);
        rig.controller->toggleMovieRecording([&](const std::optional<QString>& path) { firstCall << path.value_or(QString()); });
        EXPECT_TRUE(rig.controller->isMovieRecording());
        rig.frames(48);
        rig.controller->toggleMovieRecording([&](const std::optional<QString>&) { ++secondCalls; });
        EXPECT_FALSE(rig.controller->isMovieRecording());
        ASSERT_EQ(firstCall.size(), 1);
        EXPECT_EQ(secondCalls, 0);
        EXPECT_TRUE(QFileInfo(firstCall[0]).fileName().startsWith(QStringLiteral("Quorlin Recording - Webcam - 2026-03-03")));
        EXPECT_TRUE(firstCall[0].endsWith(QStringLiteral(".mov")));
        EXPECT_EQ(rig.controller->statusMessage(), QStringLiteral("Saved webcam video."));
        const auto probed = MediaProbe::probe(firstCall[0]);
        ASSERT_TRUE(probed);
        EXPECT_TRUE(probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString().contains(QStringLiteral("mov")));
        const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        EXPECT_EQ(video[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        EXPECT_EQ(video[0].value(QStringLiteral("width")).toInt(), 640);
        EXPECT_TRUE(MediaProbe::streams(*probed, QStringLiteral("audio")).isEmpty());
        const double duration = probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        EXPECT_NEAR(duration, 2.0, 0.2);
    }

    // No frame reached the movie: not reported saved, and no empty file is left.
    rig.controller->toggleMovieRecording([&](const std::optional<QString>& path) { firstCall << path.value_or(QStringLiteral("none")); });
    rig.controller->toggleMovieRecording({});
    EXPECT_EQ(firstCall.last(), QStringLiteral("none"));
    EXPECT_EQ(rig.controller->statusMessage(), QStringLiteral("Could not save webcam video."));
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files).size(), 2);

    // Stop during a movie finishes it first.
    rig.controller->toggleMovieRecording([&](const std::optional<QString>& path) { firstCall << path.value_or(QStringLiteral("none")); });
    rig.frames(10);
    rig.controller->stop();
    EXPECT_NE(firstCall.last(), QStringLiteral("none"));
    EXPECT_FALSE(rig.controller->isRunning());
    EXPECT_FALSE(rig.camera->isRunning());
}

TEST(WebcamSnapshotController, AMovieUnderWayWhenTheControllerGoesIsClosedAndReportedToNoOne)
{
    // Quitting destroys the record card, and with it the controller, after the parts its callbacks
    // reach: the movie must still be playable, and no callback may run.
    WebcamRig rig;
    rig.controller->start();
    int callbacks = 0;
    int stateChanges = 0;
    rig.controller->toggleMovieRecording([&](const std::optional<QString>&) { ++callbacks; });
    QObject::connect(rig.controller.get(), &WebcamSnapshotController::stateChanged, [&] { ++stateChanges; });
    rig.frames(36);
    rig.controller.reset();
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(stateChanges, 0);
    const QStringList movies = QDir(rig.dir.path()).entryList({ QStringLiteral("*.mov") }, QDir::Files);
    ASSERT_EQ(movies.size(), 1);
    const auto probed = MediaProbe::probe(rig.dir.filePath(movies[0]));
    ASSERT_TRUE(probed);
    EXPECT_NEAR(
        probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
        1.5, 0.2);
}

TEST(WebcamSnapshotController, NoCameraAndARefusedCameraSayWhatIsMissing)
{
    {
        WebcamRig rig;
        FakeCameraSource::setScriptedCameras({});
        rig.controller->start();
        FakeCameraSource::setScriptedCameras({ QStringLiteral("/dev/video0") });
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_FALSE(rig.controller->isStarting());
        EXPECT_EQ(rig.controller->statusMessage(), QStringLiteral("No available webcam was found."));
    }
    {
        WebcamRig rig;
        WebcamCameraAccess::setStatusProvider([] { return int(WebcamCameraAccess::denied); });
        rig.controller->start();
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_EQ(rig.camera->startCount, 0);
        EXPECT_TRUE(rig.controller->statusMessage()->contains(QStringLiteral("\"video\" group")));
    }
}

TEST(WebcamCapturePreview, FillsTheViewAndCropsTheOverflow)
{
    EXPECT_EQ(WebcamCapturePreview::sourceRect(QSizeF(640, 480), QSizeF(220, 220)), QRectF(80, 0, 480, 480));
    EXPECT_EQ(WebcamCapturePreview::sourceRect(QSizeF(640, 480), QSizeF(320, 120)), QRectF(0, 120, 640, 240));
    FakeCameraSource camera;
    ASSERT_TRUE(camera.start(std::nullopt, nullptr));
    WebcamCapturePreview preview(&camera);
    preview.resize(220, 220);
    // Black until a frame arrives; the frame's centre then fills it.
    EXPECT_EQ(preview.grab().toImage().pixelColor(110, 110), QColor(Qt::black));
    camera.deliver(FakeCameraSource::testFrame(QSize(640, 480), QColor(20, 40, 220)));
    EXPECT_EQ(preview.grab().toImage().pixelColor(200, 200).blue(), 220);
    EXPECT_TRUE(camera.isRunning());
}

TEST(CameraSource, TheRealCameraWithoutACameraSaysSo)
{
    if (QDir(QStringLiteral("/dev")).entryList({ QStringLiteral("video*") }, QDir::System).size() > 0)
        GTEST_SKIP() << "this machine has a camera";
    std::unique_ptr<CameraSource> camera = [] {
        const QuorlinTest::PlatformModeScope realPlatform(false);
        return CameraSource::create();
    }();
    QString error;
    EXPECT_FALSE(camera->start(std::nullopt, &error));
    EXPECT_EQ(error, QStringLiteral("No available webcam was found."));
    EXPECT_FALSE(camera->isRunning());
}

namespace {

class OverlaySettings : public WebcamPIPSettingsProviding {
public:
    bool webcamPIPEnabled() const override { return true; }
    void setWebcamPIPEnabled(bool) override { }
    WebcamPIPWindow::Corner webcamPIPCorner() const override { return WebcamPIPWindow::Corner::bottomRight; }
    void setWebcamPIPCorner(WebcamPIPWindow::Corner) override { }
    WebcamPIPWindow::Shape webcamPIPShape() const override { return WebcamPIPWindow::Shape::circle; }
    void setWebcamPIPShape(WebcamPIPWindow::Shape) override { }
};

} // namespace

// The overlay and the record card's stage, each with the camera the application gives them (the
// platform's, here its fake): a camera serves one opener, so both show it only through one shared
// owner. Both get frames at once, in the camera's best mode, a snapshot taken meanwhile is that
// size, and either can stop while the other goes on, twice over.
TEST(CameraSharing, TheOverlayAndTheStageShowTheCameraAtOnceInItsBestMode)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    {
        // The platform's camera serves one opener, as a Linux camera does.
        const std::unique_ptr<CameraSource> first = CameraSource::createDevice();
        const std::unique_ptr<CameraSource> second = CameraSource::createDevice();
        QString error;
        ASSERT_TRUE(first->start(std::nullopt, &error));
        EXPECT_FALSE(second->start(std::nullopt, &error));
        EXPECT_EQ(error, FakeCameraSource::busyMessage());
        first->stop();
        EXPECT_TRUE(second->start(std::nullopt, &error));
    }
    QTemporaryDir folder;
    OverlaySettings settings;
    WebcamPIPWindow overlay(&settings);
    WebcamSnapshotController::Environment environment;
    environment.captureDirectory = [&] { return folder.path(); };
    environment.putOnClipboard = [](const QImage&) {};
    WebcamSnapshotController stage(environment);
    int stageFrames = 0;
    QObject::connect(&stage.camera(), &CameraSource::frameArrived, [&](const QImage&) { ++stageFrames; });
    // The fake camera's modes: full HD only at 5 frames a second, so 1280 × 720 is its best.
    const QSize best(1280, 720);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(overlay.startPreview(std::nullopt));
        stage.start();
        ASSERT_TRUE(stage.isRunning()) << stage.statusMessage().value_or(QString()).toStdString();
        stageFrames = 0;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return stageFrames >= 3 && !overlay.currentFrame().isNull(); }));
        EXPECT_EQ(overlay.currentFrame().size(), best);
        EXPECT_EQ(stage.camera().currentFrame().size(), best);

        std::optional<QString> snapshot;
        stage.capture([&](const std::optional<QString>& path) { snapshot = path; });
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(QImageReader(*snapshot).size(), best);

        // The overlay goes; the stage keeps its live picture.
        overlay.stopPreview();
        EXPECT_TRUE(overlay.currentFrame().isNull());
        const int seen = stageFrames;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return stageFrames >= seen + 3; })) << "the stage lost the camera";

        // The overlay comes back beside the running stage; then the stage goes and the overlay stays.
        ASSERT_TRUE(overlay.startPreview(std::nullopt));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !overlay.currentFrame().isNull(); }));
        stage.stop();
        EXPECT_FALSE(stage.isRunning());
        EXPECT_TRUE(overlay.camera()->isRunning());
        const QImage before = overlay.currentFrame();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return overlay.currentFrame().cacheKey() != before.cacheKey(); }))
            << "the overlay lost the camera";
        overlay.stopPreview();
        EXPECT_FALSE(overlay.camera()->isRunning());
    }
    overlay.prepareForClose();
}
