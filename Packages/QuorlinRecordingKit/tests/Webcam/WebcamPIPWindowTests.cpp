// The webcam overlay window over a scripted camera: size and placement in each corner, the shape
// it is cut to, the context menu and its actions, resizing around the lower-left corner, and the
// camera's life (start, stop, prepare for closing).
#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPSettingsProviding.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

class MemorySettings : public QObject, public WebcamPIPSettingsProviding {
public:
    bool enabled = true;
    WebcamPIPWindow::Corner corner = WebcamPIPWindow::Corner::bottomRight;
    WebcamPIPWindow::Shape shape = WebcamPIPWindow::Shape::circle;

    bool webcamPIPEnabled() const override { return enabled; }
    void setWebcamPIPEnabled(bool value) override { enabled = value; }
    WebcamPIPWindow::Corner webcamPIPCorner() const override { return corner; }
    void setWebcamPIPCorner(WebcamPIPWindow::Corner value) override { corner = value; }
    WebcamPIPWindow::Shape webcamPIPShape() const override { return shape; }
    void setWebcamPIPShape(WebcamPIPWindow::Shape value) override { shape = value; }
};

struct WindowRig {
    MemorySettings settings;
    FakeCameraSource* camera = nullptr;
    std::unique_ptr<WebcamPIPWindow> window;

    WindowRig()
    {
        auto fake = std::make_unique<FakeCameraSource>();
        camera = fake.get();
        window = std::make_unique<WebcamPIPWindow>(&settings, std::move(fake));
    }
};

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WebcamPIPWindow, StartsMediumInTheChosenCornerAndNeverTakesFocus)
{
    MemorySettings settings;
    settings.corner = WebcamPIPWindow::Corner::topLeft;
    WebcamPIPWindow window(&settings, std::make_unique<FakeCameraSource>());
    EXPECT_EQ(window.size(), QSize(220, 220));
    EXPECT_EQ(window.pos(), available().topLeft() + QPoint(24, 24));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(window.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(window.isVisible()) << "the owner shows it";
}

TEST(WebcamPIPWindow, CornersLie24PixelsInsideTheAvailableArea)
{
    const QRect area(100, 30, 1600, 1000);
    const QSize size(220, 220);
    using C = WebcamPIPWindow::Corner;
    const struct {
        C corner;
        QPoint origin;
    } cases[] = {
        { C::topLeft, { 124, 54 } },
        { C::topRight, { 100 + 1600 - 220 - 24, 54 } },
        { C::bottomLeft, { 124, 30 + 1000 - 220 - 24 } },
        { C::bottomRight, { 100 + 1600 - 220 - 24, 30 + 1000 - 220 - 24 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.corner).toStdString());
        EXPECT_EQ(WebcamPIPWindow::cornerOrigin(c.corner, area, size), c.origin);
    }
    // The window itself on the primary screen.
    WindowRig rig;
    for (const auto& c : cases) {
        rig.window->moveToCorner(c.corner, QGuiApplication::primaryScreen());
        const QRect frame = rig.window->geometry();
        const QRect inner = available().adjusted(24, 24, -24, -24);
        EXPECT_TRUE(inner.contains(frame)) << rawValue(c.corner).toStdString();
    }
}

TEST(WebcamPIPWindow, TheShapeCutsTheWindowSoNoSquareShowsWithoutACompositor)
{
    const QSize size(220, 220);
    const QRegion circle = WebcamPIPWindow::shapeRegion(WebcamPIPWindow::Shape::circle, size);
    const QRegion rounded = WebcamPIPWindow::shapeRegion(WebcamPIPWindow::Shape::rounded, size);
    // Corners outside the circle are cut; the centre and the edge middles stay.
    EXPECT_FALSE(circle.contains(QPoint(2, 2)));
    EXPECT_FALSE(circle.contains(QPoint(30, 30)));
    EXPECT_TRUE(circle.contains(QPoint(110, 110)));
    EXPECT_TRUE(circle.contains(QPoint(110, 2)));
    // The rounded square loses only its 16-px corners.
    EXPECT_FALSE(rounded.contains(QPoint(1, 1)));
    EXPECT_TRUE(rounded.contains(QPoint(30, 30)));
    EXPECT_TRUE(rounded.contains(QPoint(2, 110)));
    EXPECT_EQ(WebcamPIPWindow::cornerRadius(WebcamPIPWindow::Shape::rounded, size), 16);
    EXPECT_EQ(WebcamPIPWindow::cornerRadius(WebcamPIPWindow::Shape::circle, QSize(160, 300)), 80);

    WindowRig rig;
    EXPECT_EQ(rig.window->mask(), circle);
    rig.window->refreshAppearance(WebcamPIPWindow::Shape::rounded);
    EXPECT_EQ(rig.window->mask(), rounded);
}

TEST(WebcamPIPWindow, TheMenuOffersCornersShapesSizesAndHiding)
{
    WindowRig rig;
    rig.settings.shape = WebcamPIPWindow::Shape::rounded;
    std::unique_ptr<QMenu> menu(rig.window->makeContextMenu());
    QStringList rows;
    for (QAction* action : menu->actions())
        rows << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isChecked() ? "*" : ""));
    EXPECT_EQ(rows,
        (QStringList { "Top Left", "Top Right", "Bottom Left", "Bottom Right", "-", "Circle", "Rounded Rectangle*", "-",
            "Small (160)", "Medium (220)", "Large (300)", "-", "Hide Webcam" }));

    // A corner row stores the corner and moves there.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(rig.settings.corner, WebcamPIPWindow::Corner::topLeft);
    EXPECT_EQ(rig.window->pos(), available().topLeft() + QPoint(24, 24));
    // A shape row stores the shape and recuts the window.
    menu->actions().at(5)->trigger();
    EXPECT_EQ(rig.settings.shape, WebcamPIPWindow::Shape::circle);
    EXPECT_EQ(rig.window->mask(), WebcamPIPWindow::shapeRegion(WebcamPIPWindow::Shape::circle, QSize(220, 220)));
    // Hide only clears the setting; the owner hides the window.
    menu->actions().at(12)->trigger();
    EXPECT_FALSE(rig.settings.enabled);
    // Names that are no corner or shape change nothing.
    rig.window->cornerAction(QStringLiteral("middle"));
    rig.window->shapeAction(QStringLiteral("star"));
    EXPECT_EQ(rig.settings.corner, WebcamPIPWindow::Corner::topLeft);
    EXPECT_EQ(rig.settings.shape, WebcamPIPWindow::Shape::circle);
}

TEST(WebcamPIPWindow, ResizingKeepsTheLowerLeftCornerAndRecutsTheShape)
{
    WindowRig rig;
    rig.window->move(400, 500);
    const QPoint bottomLeft(400, 500 + 220);
    for (int side : { 300, 160, 220 }) {
        SCOPED_TRACE(side);
        rig.window->resizeAction(side);
        EXPECT_EQ(rig.window->size(), QSize(side, side));
        EXPECT_EQ(QPoint(rig.window->x(), rig.window->y() + rig.window->height()), bottomLeft);
        EXPECT_EQ(rig.window->mask(), WebcamPIPWindow::shapeRegion(WebcamPIPWindow::Shape::circle, QSize(side, side)));
    }
}

TEST(WebcamPIPWindow, TheCameraRunsWhileShownAndStopsForGoodAtClosing)
{
    WindowRig rig;
    EXPECT_TRUE(rig.window->startPreview(QStringLiteral("default")));
    EXPECT_TRUE(rig.camera->isRunning());
    EXPECT_EQ(rig.camera->currentDeviceID(), QStringLiteral("/dev/video0"));
    rig.camera->deliver(FakeCameraSource::testFrame(QSize(640, 480), Qt::red));
    EXPECT_EQ(rig.window->currentFrame().size(), QSize(640, 480));

    // An unknown camera: the running one keeps running.
    EXPECT_TRUE(rig.window->startPreview(QStringLiteral("/dev/video9")));
    rig.window->stopPreview();
    EXPECT_FALSE(rig.camera->isRunning());
    EXPECT_TRUE(rig.window->currentFrame().isNull()) << "a stopped overlay shows black";

    // No camera at all.
    FakeCameraSource::setScriptedCameras({});
    EXPECT_FALSE(rig.window->startPreview(std::nullopt));
    FakeCameraSource::setScriptedCameras({ QStringLiteral("/dev/video0") });

    EXPECT_TRUE(rig.window->startPreview(std::nullopt));
    rig.window->prepareForClose();
    EXPECT_FALSE(rig.camera->isRunning());
    const int starts = rig.camera->startCount;
    EXPECT_FALSE(rig.window->startPreview(std::nullopt));
    EXPECT_EQ(rig.camera->startCount, starts) << "nothing starts after closing";
}

TEST(WebcamPIPWindow, AGoneProviderReadsAsCircleAndIsNotWritten)
{
    auto settings = std::make_unique<MemorySettings>();
    settings->shape = WebcamPIPWindow::Shape::rounded;
    WebcamPIPWindow window(settings.get(), std::make_unique<FakeCameraSource>());
    EXPECT_EQ(window.currentShape(), WebcamPIPWindow::Shape::rounded);
    settings.reset();
    EXPECT_EQ(window.currentShape(), WebcamPIPWindow::Shape::circle);
    window.hideAction();
    window.cornerAction(QStringLiteral("topRight"));
    EXPECT_EQ(
        window.pos(), WebcamPIPWindow::cornerOrigin(WebcamPIPWindow::Corner::topRight, available(), QSize(220, 220)));
}

TEST(FakeCameraSource, TheMovingTestPictureMoves)
{
    const QImage first = FakeCameraSource::movingTestFrame(QSize(320, 240), 0);
    const QImage later = FakeCameraSource::movingTestFrame(QSize(320, 240), 12);
    EXPECT_EQ(first.size(), QSize(320, 240));
    EXPECT_NE(first, later);
    EXPECT_EQ(FakeCameraSource::movingTestFrame(QSize(320, 240), 48), first) << "a two-second loop";
}
