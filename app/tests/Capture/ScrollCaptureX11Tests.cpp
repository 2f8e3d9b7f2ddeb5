// The scrolling capture of the built application, as a user runs it: Alt+Shift+5 over another
// program's long page, a drag, the wheel turned by hand (or by auto mode), and one tall PNG in
// the capture folder that holds the page's bands in order.
#include "App/DesktopProbe.h"
#include "ForeignPictureWindow.h"
#include "NumberedTextWindow.h"
#include "SplitMonitors.h"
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
#include <QRandomGenerator>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;
constexpr int bandHeight = 100;
constexpr int bands = 30;

QColor bandColor(int band)
{
    return QColor::fromHsv((band * 47) % 360, 120, 240);
}

// Numbered colour bands, each with lines of dark words right of a plain margin of 8 columns.
QImage longPage()
{
    QImage page(400, bands * bandHeight, QImage::Format_RGB32);
    QPainter painter(&page);
    for (int band = 0; band < bands; ++band)
        painter.fillRect(0, band * bandHeight, page.width(), bandHeight, bandColor(band));
    QRandomGenerator random(5);
    for (int line = 6; line + 8 < page.height(); line += 20) {
        for (int x = 10; x < page.width() - 20;) {
            const int w = 4 + int(random.bounded(26));
            if (random.bounded(10) < 8)
                painter.fillRect(x, line, std::min(w, page.width() - 10 - x), 8, QColor(32, 32, 48));
            x += w + 3 + int(random.bounded(6));
        }
    }
    return page;
}

// The band numbers down the plain margin of a stitched image, one entry per run of rows, with
// the run lengths.
QList<std::pair<int, int>> bandRuns(const QImage& image)
{
    QList<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(3, y);
        int best = -1;
        int bestDistance = 1 << 30;
        for (int band = 0; band < bands; ++band) {
            const QColor b = bandColor(band);
            const int d = (c.red() - b.red()) * (c.red() - b.red()) + (c.green() - b.green()) * (c.green() - b.green())
                + (c.blue() - b.blue()) * (c.blue() - b.blue());
            if (d < bestDistance) {
                bestDistance = d;
                best = band;
            }
        }
        if (!runs.isEmpty() && runs.last().first == best)
            ++runs.last().second;
        else
            runs.append({ best, 1 });
    }
    // A row or two where the scaled picture blends two bands can look like a third band.
    return NumberedTextWindow::withoutShortRuns(runs, 6);
}

// Bands in order, none repeated or left out, each whole band as high as on the page (at the
// capture's scale).
void expectBandsInOrder(const QImage& image, int scale)
{
    const auto runs = bandRuns(image);
    ASSERT_GE(runs.size(), 3);
    for (qsizetype i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, runs[i - 1].first + 1) << "run " << i;
        if (i + 1 < runs.size()) {
            EXPECT_NEAR(runs[i].second, bandHeight * scale, 6) << "band " << runs[i].first;
        }
    }
}

struct CaptureFolder {
    QTemporaryDir home;
    QString captures = home.filePath(QStringLiteral("captures"));
    QString config = home.filePath(QStringLiteral("config"));

    bool prepare(const QByteArray& settings)
    {
        if (!home.isValid() || !QDir().mkpath(captures) || !QDir().mkpath(config + QStringLiteral("/tarnel")))
            return false;
        QFile userDirs(config + QStringLiteral("/user-dirs.dirs"));
        if (!userDirs.open(QIODevice::WriteOnly))
            return false;
        userDirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(captures).toUtf8());
        userDirs.close();
        QFile json(config + QStringLiteral("/tarnel/quorlin.json"));
        return json.open(QIODevice::WriteOnly) && json.write(settings) > 0;
    }
    QStringList files() const
    {
        return QDir(captures).entryList({ QStringLiteral("Quorlin Shot - Scroll - *.png") }, QDir::Files, QDir::Name);
    }
};

bool drag(const DesktopProbe& probe, const QPoint& from, const QPoint& to)
{
    if (!probe.xdotool({ QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("mousedown"), QStringLiteral("1") }))
        return false;
    for (int step = 1; step <= 12; ++step) {
        const QPoint p = from + (to - from) * step / 12;
        if (!probe.xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) }))
            return false;
    }
    return probe.xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }).has_value();
}

// Alt+Shift+5, then a drag over the page's window.
void selectRegion(const DesktopProbe& probe, const RunningApp& app, const QRect& page)
{
    ASSERT_TRUE(X11Test::movePointerTo(page.left() + 40, page.top() + 40));
    // The hot keys are ours a moment after start-up. One press once they are: a second press
    // while a slow selector is still coming would close it again.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("HotkeyManager: key grabs applied"));
    })) << qPrintable(app.log());
    // And the launch has shown what it shows by itself (the capture panel), which would otherwise
    // come in the middle of the selection.
    ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, fiveKey));
    const bool shown = QuorlinTest::waitUntil([&] {
        return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") }).isEmpty();
    });
    ASSERT_TRUE(shown) << qPrintable(app.log());
    QTest::qWait(400);
    ASSERT_TRUE(drag(probe, page.topLeft() + QPoint(0, 40), page.topLeft() + QPoint(360, 400)));
}

std::optional<QImage> waitForCapture(const CaptureFolder& folder, qsizetype count)
{
    QImage shot;
    const bool saved = QuorlinTest::waitUntil([&] {
        const QStringList files = folder.files();
        if (files.size() < count)
            return false;
        shot = QImage(QDir(folder.captures).filePath(files.last()));
        return !shot.isNull();
    });
    return saved ? std::optional<QImage>(shot) : std::nullopt;
}

// The joined page opens in the annotation editor; the user closes it (Alt+F4 through the window
// manager) and the file stays.
void closeTheJoinedPage(const DesktopProbe& probe, const RunningApp& app)
{
    const auto editors = [&] {
        return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Shot - Scroll") });
    };
    QStringList shown;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !(shown = editors()).isEmpty(); })) << qPrintable(app.log());
    ASSERT_TRUE(probe.xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown.first() }));
    ASSERT_TRUE(X11Test::typeKeyCombination({ altKey }, f4Key));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return editors().isEmpty(); }));
}

// The joined page closed, the page goes back to the top for the next round.
void closeTheJoinedPageAndScrollBack(const DesktopProbe& probe, const RunningApp& app, const QRect& page)
{
    ASSERT_NO_FATAL_FAILURE(closeTheJoinedPage(probe, app));
    ASSERT_TRUE(X11Test::movePointerTo(page.left() + 180, page.top() + 220));
    for (int notch = 0; notch < 20; ++notch)
        ASSERT_TRUE(X11Test::clickButton(4));
    // The next round starts on the page's top, once the page's program has taken every notch and
    // shown it: its first band where, a notch further down, the second would be. (A next round that
    // began while the page still scrolled back joined pictures of a page moving up.)
    const QPoint firstBand(page.left() + 3, page.top() + 60);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return X11Test::colourNear(X11Test::screenPixel(firstBand), bandColor(0));
    })) << std::hex
        << X11Test::screenPixel(firstBand) << std::dec << "; the pointer and the window under it: "
        << qPrintable(probe.xdotool({ QStringLiteral("getmouselocation") }).value_or(QString())) << "; the page "
        << qPrintable(page.isEmpty() ? QString() : QString::number(page.x()) + u',' + QString::number(page.y())) << "\n"
        << qPrintable(app.log());
}

} // namespace

// A text window scrolled a few lines a notch, and a pager whose every notch moves more than a
// screenful (the wheel turned every 0.7 s, as by hand): the joined picture holds the lines in
// order, none left out or repeated, as tall as on the screen; the pager's jump ends the page where
// it happened, and the application says so.
TEST(ScrollCaptureX11, TheJoinedLinesOfATextWindowRunOnAndAPagersJumpEndsThePage)
{
    QUORLIN_REQUIRE_X11();
    if (QStandardPaths::findExecutable(QStringLiteral("wish")).isEmpty())
        GTEST_SKIP() << "no Tk (wish) to show the text window";
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    CaptureFolder folder;
    ASSERT_TRUE(folder.prepare(R"({"screenshotPostAction": "none"})"));
    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.config);
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(app.log());

    const struct {
        int linesPerNotch;
        bool jumps;
    } windows[] = { { 3, false }, { 40, true } };
    int round = 0;
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.linesPerNotch << " lines a notch");
        ++round;
        NumberedTextWindow text(QPoint(300, 120), w.linesPerNotch);
        ASSERT_TRUE(text.started());
        QStringList shown;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shown = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Numbered Lines$") });
            return !shown.isEmpty();
        }));
        const QRect page = probe.windowRect(shown.first());
        ASSERT_NO_FATAL_FAILURE(selectRegion(probe, app, page));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().count(QLatin1String("Quorlin ScrollCapture: begin")) == round;
        })) << qPrintable(app.log());
        const qsizetype logged = app.log().size();
        for (int turn = 0; turn < 5; ++turn) {
            ASSERT_TRUE(X11Test::movePointerTo(page.left() + 180, page.top() + 220));
            ASSERT_TRUE(X11Test::clickButton(5));
            QTest::qWait(700);
        }
        const std::optional<QImage> shot = waitForCapture(folder, round);
        ASSERT_TRUE(shot) << qPrintable(app.log());
        const QString log = app.log().mid(logged);
        const auto runs = NumberedTextWindow::lineRuns(*shot);
        ASSERT_GE(runs.size(), 3) << qPrintable(log);
        const int lineHeight = runs[1].second;
        for (qsizetype i = 1; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, runs[i - 1].first + 1) << "run " << i << "\n" << qPrintable(log);
            if (i + 1 < runs.size()) {
                EXPECT_EQ(runs[i].second, lineHeight) << "line " << runs[i].first + 1;
            }
        }
        EXPECT_EQ(log.contains(QLatin1String("frame cannot be joined")), w.jumps) << qPrintable(log);
        if (w.jumps) {
            // The page ends with the first screen: 360 rows.
            EXPECT_EQ(shot->height(), 360);
        } else {
            EXPECT_GT(shot->height(), 360 + 5 * lineHeight) << qPrintable(log);
        }
        ASSERT_NO_FATAL_FAILURE(closeTheJoinedPage(probe, app));
    }
}

TEST(ScrollCaptureX11, TheWheelTurnedByHandTwiceGivesTwoStitchedPagesWithTheBandsInOrder)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    CaptureFolder folder;
    ASSERT_TRUE(folder.prepare(R"({"screenshotPostAction": "none"})"));

    ForeignPictureWindow fixture(
        QPoint(300, 120), longPage(), ForeignPictureWindow::Kind::managed, QStringLiteral("Long Page"), 600);
    ASSERT_TRUE(fixture.isReady());
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Long Page$") });
        return !windows.isEmpty();
    }));
    const QRect page = probe.windowRect(windows.first());

    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.config);
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(app.log());

    for (int round = 1; round <= 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(selectRegion(probe, app, page));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().count(QLatin1String("Quorlin ScrollCapture: begin")) == round;
        })) << qPrintable(app.log());
        // Three notches at a time, as a hand turns a wheel, with pauses between.
        for (int turn = 0; turn < 5; ++turn) {
            ASSERT_TRUE(X11Test::movePointerTo(page.left() + 180, page.top() + 220));
            for (int notch = 0; notch < 3; ++notch)
                ASSERT_TRUE(X11Test::clickButton(5));
            QTest::qWait(700);
        }
        // Three idle seconds stop the capture.
        const std::optional<QImage> shot = waitForCapture(folder, round);
        ASSERT_TRUE(shot) << qPrintable(app.log());
        EXPECT_GT(shot->height(), 360 + 120) << "taller than the region";
        // At the display's own scale (1×): as wide as the region, the bands as high as shown.
        EXPECT_NEAR(shot->width(), 360, 1);
        expectBandsInOrder(*shot, 1);
        ASSERT_NO_FATAL_FAILURE(closeTheJoinedPageAndScrollBack(probe, app, page));
    }
    EXPECT_FALSE(app.log().contains(QLatin1String("keyCode")));
}

TEST(ScrollCaptureX11, AutoModeScrollsThePageUntilEscape)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    CaptureFolder folder;
    ASSERT_TRUE(folder.prepare(R"({"screenshotPostAction": "none", "scrollCaptureAutoScroll": true})"));

    ForeignPictureWindow fixture(
        QPoint(300, 120), longPage(), ForeignPictureWindow::Kind::managed, QStringLiteral("Long Page"), 600);
    ASSERT_TRUE(fixture.isReady());
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Long Page$") });
        return !windows.isEmpty();
    }));
    const QRect page = probe.windowRect(windows.first());

    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.config);
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(app.log());

    ASSERT_NO_FATAL_FAILURE(selectRegion(probe, app, page));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin ScrollCapture: begin"));
    })) << qPrintable(app.log());
    // Let auto mode turn the page for a while, then Escape (typed into the page's program).
    QTest::qWait(5000);
    ASSERT_TRUE(X11Test::pressKey(escapeKey) && X11Test::releaseKey(escapeKey));
    const std::optional<QImage> shot = waitForCapture(folder, 1);
    ASSERT_TRUE(shot) << qPrintable(app.log());
    EXPECT_TRUE(app.log().contains(QStringLiteral("Quorlin stitch: ESC(global) → onStop"))) << qPrintable(app.log());
    EXPECT_GT(shot->height(), 360 + 160) << "taller than the region";
    EXPECT_NEAR(shot->width(), 360, 1);
    expectBandsInOrder(*shot, 1);
}

// A second display at twice the scale: the region is chosen there, the wheel is turned over it,
// and the pictures are that display's own pixels (the page's bands as high as on the screen).
TEST(ScrollCaptureX11, OnAScaledSecondDisplayTheWheelCountsAndTheGrabsHitTheRegion)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    CaptureFolder folder;
    ASSERT_TRUE(folder.prepare(R"({"screenshotPostAction": "none"})"));
    X11Test::SplitMonitors split(QStringLiteral("SCROLLSCALE"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    const QRect right = QGuiApplication::screens().at(1)->geometry();

    ForeignPictureWindow fixture(right.topLeft() + QPoint(120, 120), longPage(), ForeignPictureWindow::Kind::managed,
        QStringLiteral("Long Page"), 600);
    ASSERT_TRUE(fixture.isReady());
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Long Page$") });
        return !windows.isEmpty();
    }));
    const QRect page = probe.windowRect(windows.first());
    ASSERT_TRUE(right.contains(page.center())) << "the page is on the right display";

    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.config);
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("1;2"));
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(app.log());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(selectRegion(probe, app, page));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().count(QLatin1String("Quorlin ScrollCapture: begin")) == round;
        })) << qPrintable(app.log());
        for (int turn = 0; turn < 4; ++turn) {
            ASSERT_TRUE(X11Test::movePointerTo(page.left() + 180, page.top() + 220));
            for (int notch = 0; notch < 3; ++notch)
                ASSERT_TRUE(X11Test::clickButton(5));
            // The pointer's halo stays out of the pictures: nowhere over the page while it runs.
            for (const QString& halo :
                probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Halo$") })) {
                const QRect shown = probe.windowRect(halo);
                EXPECT_FALSE(shown.intersects(page))
                    << "turn " << turn << ": a halo at " << shown.x() << "," << shown.y() << " over the page";
            }
            QTest::qWait(700);
        }
        const std::optional<QImage> shot = waitForCapture(folder, round);
        ASSERT_TRUE(shot) << qPrintable(app.log());
        EXPECT_FALSE(app.log().contains(QLatin1String("insufficient frames"))) << qPrintable(app.log());
        EXPECT_FALSE(app.log().contains(QLatin1String("screen grab failed"))) << qPrintable(app.log());
        // The region was 360 screen pixels wide (180 points at 2×): one picture pixel a screen pixel.
        EXPECT_NEAR(shot->width(), 360, 2);
        EXPECT_GT(shot->height(), 360 + 120) << "taller than the region";
        expectBandsInOrder(*shot, 1);
        ASSERT_NO_FATAL_FAILURE(closeTheJoinedPageAndScrollBack(probe, app, page));
    }
}
