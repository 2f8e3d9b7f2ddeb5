#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>

#include "Support/ForeignPictureWindow.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Four quarters, a white centre and a grey ramp along the bottom edge, so that a shifted or
// scaled capture cannot match.
QImage fixturePicture()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 200, 150, QColor(220, 20, 60));
    painter.fillRect(200, 0, 200, 150, QColor(20, 160, 60));
    painter.fillRect(0, 150, 200, 150, QColor(30, 60, 220));
    painter.fillRect(200, 150, 200, 150, QColor(240, 200, 10));
    painter.fillRect(190, 140, 20, 20, Qt::white);
    for (int x = 0; x < 400; ++x)
        painter.fillRect(x, 296, 1, 4, QColor(x % 256, x % 256, x % 256));
    return picture;
}

// One of our own windows: plain red, frameless, above everything.
class OwnRedWindow : public QWidget {
public:
    explicit OwnRedWindow(const QRect& rect)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(255, 0, 0));
        setPalette(p);
        setGeometry(rect);
    }
};

} // namespace

TEST(ScreenshotManagerX11, RectangleHoldsTheOtherProgramsPixelsNotOurWindowAndGoesToTheClipboard)
{
    QUORLIN_REQUIRE_X11();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScreenshotManager::Environment environment;
    environment.captureDirectory = [path = folder.path()] { return path; };
    ScreenshotManager::setEnvironment(environment);

    const QImage picture = fixturePicture();
    ForeignPictureWindow fixture(QPoint(200, 200), picture);
    ASSERT_TRUE(fixture.isReady()) << "the fixture window did not come up";

    OwnRedWindow own(QRect(300, 250, 200, 150));
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(own.windowHandle(), QuorlinTest::loadedMachineCeilingMs));
    // The screen as shown has our red window over the fixture.
    ASSERT_TRUE(QuorlinTest::waitUntil([] {
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, 350, 300, 1, 1).toImage();
        return shown.pixelColor(0, 0) == QColor(255, 0, 0);
    }));

    QGuiApplication::clipboard()->clear();
    std::optional<QUrl> url;
    bool done = false;
    ScreenshotManager::captureRect(
        ScreenCoordinates::fromQt(QRectF(fixture.rect())), false, [&](const std::optional<QUrl>& result) {
            url = result;
            done = true;
        });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return done; }));
    ScreenshotManager::setEnvironment({});

    ASSERT_TRUE(url.has_value());
    const QImage saved = QImage(url->toLocalFile(), "png").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), picture.size());
    EXPECT_EQ(saved.pixelColor(150, 100), QColor(220, 20, 60)) << "our window is in the picture";
    EXPECT_TRUE(saved == picture) << "the picture differs from the fixture";
    EXPECT_TRUE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) == picture);
}
