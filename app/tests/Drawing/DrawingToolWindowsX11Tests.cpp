// The built application on a real X server with two monitors: the drawing palette and the
// control bar come up on the display under the pointer, and their controls drive the canvas.
#include "../Settings/SettingsHarness.h"
#include "App/DesktopProbe.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarContentView.h>
#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarWindow.h>
#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarView.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarInteractionState.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::optional<QRect> loggedFrame(const QString& log, const QString& what)
{
    const QRegularExpression pattern(QStringLiteral("Quorlin: %1 shown frame=(-?\\d+),(-?\\d+),(\\d+),(\\d+)")
                                         .arg(QRegularExpression::escape(what)));
    QRegularExpressionMatchIterator matches = pattern.globalMatch(log);
    std::optional<QRect> last;
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        last = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    return last;
}

void clickOnce(const QPoint& point)
{
    X11Test::movePointerTo(point.x(), point.y());
    QTest::qWait(150);
    X11Test::pressButton(1);
    QTest::qWait(60);
    X11Test::releaseButton(1);
    QTest::qWait(350);
}

bool isGreen(const QColor& color)
{
    return color.green() > 150 && color.red() < 140 && color.blue() < 140;
}

// How many of the rectangle's four edges show green (within a few pixels of where they should).
int greenEdgesIn(const QImage& shot, const QPoint& origin, const QPoint& from, const QPoint& to)
{
    int greenEdges = 0;
    for (const QPoint& edge : { QPoint((from.x() + to.x()) / 2, from.y()), QPoint((from.x() + to.x()) / 2, to.y()),
             QPoint(from.x(), (from.y() + to.y()) / 2), QPoint(to.x(), (from.y() + to.y()) / 2) }) {
        bool found = false;
        for (int d = -4; d <= 4 && !found; ++d) {
            found = isGreen(shot.pixelColor(edge + QPoint(d, 0) - origin))
                || isGreen(shot.pixelColor(edge + QPoint(0, d) - origin));
        }
        greenEdges += found ? 1 : 0;
    }
    return greenEdges;
}

// The application's window of that name as the X server shows it now (empty while none is shown).
QRect shownWindow(const DesktopProbe& probe, const QString& name)
{
    const QStringList windows = probe.visibleWindows({ QStringLiteral("--name"), name });
    return windows.size() == 1 ? probe.windowRect(windows.first()) : QRect();
}

// Whether one of the process's windows that the server shows covers the whole display (the canvas).
bool showsCanvasOver(const DesktopProbe& probe, qint64 pid, const QRect& display)
{
    for (const QString& window : probe.appWindows(pid)) {
        if (probe.windowRect(window).contains(display))
            return true;
    }
    return false;
}
using namespace X11Test::Keycodes;

} // namespace

TEST(DrawingToolWindowsX11, PaletteAndBarOnThePointersDisplayDrawAGreenRectangle)
{
    QUORLIN_REQUIRE_X11();
    X11Test::SplitMonitors monitors(QStringLiteral("PALETTE"));
    ASSERT_TRUE(monitors.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    QScreen* right = QGuiApplication::screens().at(0)->geometry().x() > 0 ? QGuiApplication::screens().at(0)
                                                                          : QGuiApplication::screens().at(1);
    const QRect rightArea = right->geometry();

    // Settings of its own, the defaults the layout below is computed from: the tests before it in
    // the process may have left others in theirs.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const DesktopProbe probe;
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied mode=none")); }))
        << qPrintable(log);
    // The drawing key acts once it is ours: on a busy machine the grabs come some time after the mode.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    // The launch brings its own windows in their own time, one over the whole display among them
    // early on: the canvas looked for below is the drawing mode's.
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);

    // The same layout as the application's, to know where its controls are.
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingToolbarChromeState chrome(DrawingToolbarChromePresentation::expanded);
    DrawingToolbarContentView layout(*settings, chrome);
    DrawingUtilityBarInteractionState interaction;
    DrawingUtilityBarView barLayout(*settings, interaction, {});

    for (int round = 0; round < 2; ++round) {
        X11Test::movePointerTo(rightArea.center().x(), rightArea.center().y());
        QTest::qWait(200);
        const qsizetype shownBefore = log.count(QLatin1String("Quorlin: drawing tool bar shown"));
        const qsizetype barShownBefore = log.count(QLatin1String("Quorlin: drawing control bar shown"));
        ASSERT_TRUE(X11Test::sendKeyCombination({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log.count(QLatin1String("Quorlin: drawing tool bar shown")) > shownBefore
                && log.count(QLatin1String("Quorlin: drawing control bar shown")) > barShownBefore;
        })) << qPrintable(log);
        const std::optional<QRect> paletteFrame = loggedFrame(log, QStringLiteral("drawing tool bar"));
        const std::optional<QRect> barFrame = loggedFrame(log, QStringLiteral("drawing control bar"));
        ASSERT_TRUE(paletteFrame && barFrame) << qPrintable(log);
        // Clicks and the drag go to the windows once the server shows them where the log says (on
        // a busy machine they come well after the log line): before, they went to the desktop.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return shownWindow(probe, QStringLiteral("^Quorlin Drawing Tools$")) == *paletteFrame
                && shownWindow(probe, QStringLiteral("^Quorlin Control Bar$")) == *barFrame
                && showsCanvasOver(probe, app.processId(), rightArea);
        })) << "the palette, the bar and the canvas are not all shown: the palette at "
            << qPrintable(QStringLiteral("%1,%2")
                              .arg(shownWindow(probe, QStringLiteral("^Quorlin Drawing Tools$")).x())
                              .arg(shownWindow(probe, QStringLiteral("^Quorlin Drawing Tools$")).y()));
        EXPECT_TRUE(rightArea.contains(paletteFrame->center())) << "the palette is on the pointer's display";
        EXPECT_TRUE(rightArea.contains(barFrame->center())) << "so is the bar";
        EXPECT_EQ(barFrame->width(), 356);

        settings->setDrawTool(DrawingTool::rect);
        QCoreApplication::processEvents();
        const QPoint content = paletteFrame->topLeft()
            + QPoint((paletteFrame->width() - layout.width()) / 2, (paletteFrame->height() - layout.height()) / 2);
        clickOnce(content + layout.itemRect(QStringLiteral("tool.rect"))->center().toPoint());
        clickOnce(content + layout.itemRect(QStringLiteral("color.5"))->center().toPoint());

        // A drag draws a rectangle outline in green.
        const QPoint from = rightArea.topLeft() + QPoint(200, 450);
        const QPoint to = from + QPoint(300, 200);
        X11Test::movePointerTo(from.x(), from.y());
        QTest::qWait(100);
        X11Test::pressButton(1);
        for (int step = 1; step <= 12; ++step) {
            const QPoint p = from + (to - from) * step / 12;
            X11Test::movePointerTo(p.x(), p.y());
            QTest::qWait(25);
        }
        X11Test::releaseButton(1);
        X11Test::movePointerTo(rightArea.right() - 100, rightArea.bottom() - 100);
        // The right display's picture, in global coordinates through `at`, once the canvas has
        // painted the rectangle.
        QImage shot;
        const auto at
            = [&](const QImage& image, const QPoint& global) { return image.pixelColor(global - rightArea.topLeft()); };
        int greenEdges = 0;
        QuorlinTest::waitUntil([&] {
            shot = right->grabWindow(0).toImage();
            greenEdges = greenEdgesIn(shot, rightArea.topLeft(), from, to);
            return greenEdges == 4;
        });
        shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/drawing-palette-x11.png"));
        EXPECT_EQ(greenEdges, 4) << "a green rectangle outline";
        EXPECT_FALSE(isGreen(at(shot, (from + to) / 2))) << "an outline, not filled";

        // The bar's minimise: the bar is 96 wide and the palette goes away.
        const QPoint barOrigin = barFrame->topLeft();
        clickOnce(barOrigin + barLayout.itemRect(QStringLiteral("minimize"))->center().toPoint());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const auto frame = loggedFrame(log, QStringLiteral("drawing control bar"));
            return frame && frame->width() == 96;
        })) << qPrintable(log);
        const QPoint dock = content + layout.itemRect(QStringLiteral("tool.select"))->center().toPoint();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return shownWindow(probe, QStringLiteral("^Quorlin Drawing Tools$")).isEmpty()
                && at(right->grabWindow(0).toImage(), dock) != at(shot, dock);
        })) << "the palette is not gone";

        // Restore from the bar and end drawing, ready for the next round.
        const std::optional<QRect> small = loggedFrame(log, QStringLiteral("drawing control bar"));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return shownWindow(probe, QStringLiteral("^Quorlin Control Bar$")) == *small; }));
        clickOnce(small->topLeft() + QPoint(small->width() - 14 - 15, 19));
        X11Test::movePointerTo(rightArea.center().x(), rightArea.center().y());
        ASSERT_TRUE(X11Test::sendKeyCombination({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log.count(QLatin1String("Quorlin: mode applied mode=none")) >= round + 2;
        })) << qPrintable(log);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return shownWindow(probe, QStringLiteral("^Quorlin Drawing Tools$")).isEmpty()
                && !showsCanvasOver(probe, app.processId(), rightArea);
        })) << "drawing did not end";
    }
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
