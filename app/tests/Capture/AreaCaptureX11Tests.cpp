// The area capture of the built application, as a user runs it: Alt+Shift+4, a drag over another
// program's window that one of our own windows partly covers, and a PNG in the capture folder
// (and on the clipboard) that holds the other program's pixels, not ours.
#include "App/DesktopProbe.h"
#include "ForeignPictureWindow.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using namespace X11Test::Keycodes;

// Quarters, a white centre and a grey ramp along the bottom edge: a shifted, scaled or covered
// capture cannot match it.
QImage quadrantPicture()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 200, 150, QColor(220, 20, 60));
    painter.fillRect(200, 0, 200, 150, QColor(20, 160, 60));
    painter.fillRect(0, 150, 200, 150, QColor(30, 60, 220));
    painter.fillRect(200, 150, 200, 150, QColor(240, 200, 10));
    painter.fillRect(190, 140, 20, 20, Qt::white);
    for (int x = 0; x < 400; ++x)
        painter.fillRect(x, 280, 1, 20, QColor(x % 256, (3 * x) % 256, 255 - x % 256));
    return picture;
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the fixture's picture is on the screen now: its top-left corner, found by the exact
// pixels of its top-left block within a window around the place it was asked for.
std::optional<QPoint> findPicture(const QImage& screen, const QImage& picture, const QPoint& near)
{
    for (int dy = -40; dy <= 40; ++dy) {
        for (int dx = -40; dx <= 40; ++dx) {
            const QPoint at = near + QPoint(dx, dy);
            if (!QRect(QPoint(), screen.size()).contains(QRect(at, picture.size()))
                || screen.pixel(at) != picture.pixel(0, 0))
                continue;
            if (screen.copy(QRect(at, picture.size())) == picture)
                return at;
        }
    }
    return std::nullopt;
}

} // namespace

TEST(AreaCaptureX11, AltShift4DragSavesTheOtherProgramsPixelsWithoutOurWindow)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) << "xclip is needed";
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;

    // The application's own configuration, with the captures going to a folder of the test.
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();

    // Another program's window, managed by the window manager like any ordinary window.
    const QImage picture = quadrantPicture();
    const QPoint asked(360, 120);
    ForeignPictureWindow fixture(asked, picture, ForeignPictureWindow::Kind::managed);
    ASSERT_TRUE(fixture.isReady()) << "the fixture window did not come up";

    QProcessEnvironment environment = home.environment();
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(log);

    // One of our floating windows, the preferences, opens from the tray menu over part of the
    // fixture.
    std::optional<QRect> icon;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(app.processId())).has_value(); }));
    // The menu is the window that the right click brings, once the launch has brought its own (the
    // capture panel comes under the icon in its own time).
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    const QStringList windowsBefore = probe.appWindows(app.processId());
    ASSERT_TRUE(probe.click(icon->center(), 3));
    std::optional<QRect> menu;
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return (menu = probe.addedWindow(app.processId(), windowsBefore)).has_value(); }));
    ASSERT_TRUE(probe.click(QPoint(menu->center().x(), menu->top() + 12), 1)) << "Preferences… is the first item";
    QStringList preferences;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        preferences = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Preferences$") });
        return !preferences.isEmpty();
    })) << qPrintable(log);
    const QRect preferencesRect = probe.windowRect(preferences.first());

    // The part of the fixture our window covers, once the screen shows it covered.
    const QRect fixtureArea(asked, picture.size());
    const QRect covered = fixtureArea.intersected(preferencesRect);
    ASSERT_FALSE(covered.isEmpty()) << "preferences at " << preferencesRect.x() << "," << preferencesRect.y();
    ASSERT_GT(covered.left() - asked.x(), 60) << "the left part of the fixture stays uncovered";
    QImage before;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        before = grabScreen();
        return before.pixel(covered.center()) != picture.pixel(covered.center() - asked);
    })) << "our window is not over the fixture on screen";
    before.save(QStringLiteral(QUORLIN_BINARY_DIR "/area-capture-x11-screen.png"));
    const std::optional<QPoint> topLeft = [&]() -> std::optional<QPoint> {
        // The uncovered left part of the picture fixes where the window manager put it.
        const QRect visible(0, 0, std::min(covered.left() - asked.x(), 120), 100);
        const std::optional<QPoint> at = findPicture(before, picture.copy(visible), asked);
        return at;
    }();
    ASSERT_TRUE(topLeft.has_value()) << "the fixture's picture was not found on screen";
    const QRect onScreen(*topLeft, picture.size());

    // The drag spans both the uncovered and the covered part of the picture.
    const QPoint from = onScreen.topLeft() + QPoint(30, 40);
    const QPoint to = onScreen.topLeft() + QPoint(370, 290);
    ASSERT_TRUE(onScreen.intersected(preferencesRect).intersects(QRect(from, to)));
    ASSERT_TRUE(X11Test::movePointerTo(from.x() - 100, from.y()));
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, fourKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") }).isEmpty();
    })) << qPrintable(log);
    QTest::qWait(400);
    ASSERT_TRUE(probe.drag(from, to));

    QString saved;
    QImage shot;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QStringList files = QDir(captures).entryList({ QStringLiteral("*.png") }, QDir::Files);
        if (files.isEmpty())
            return false;
        saved = QDir(captures).filePath(files.first());
        shot = QImage(saved);
        return !shot.isNull();
    })) << qPrintable(log);
    EXPECT_EQ(QDir(captures).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith(QLatin1String("Quorlin Shot "))) << qPrintable(saved);
    shot = shot.convertToFormat(QImage::Format_RGB32);
    const QImage expected = picture.copy(QRect(from - onScreen.topLeft(), to - onScreen.topLeft() - QPoint(1, 1)));
    shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/area-capture-x11.png"));
    ASSERT_EQ(shot.size(), expected.size());
    EXPECT_EQ(differingPixels(shot, expected), 0) << "the fixture's exact pixels, without our window";

    // The same picture is on the clipboard.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
            QStringLiteral("-o") });
    ASSERT_TRUE(xclip.waitForFinished(QuorlinTest::loadedMachineCeilingMs));
    const QImage clipboard
        = QImage::fromData(xclip.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(clipboard, expected), 0);

    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
