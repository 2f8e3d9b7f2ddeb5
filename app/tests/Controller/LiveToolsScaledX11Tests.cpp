// The live tools of the built application on two displays side by side whose scale factors differ
// (the right one at twice the left's), as a person uses them: the halo, the spotlight's opening and
// the magnifier's loupe land under the pointer on either display, use after use in one launch.
// Places are the X server's pixels, as xdotool and a picture of the root window give them.
#include "App/DesktopProbe.h"
#include "SplitMonitors.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

const QColor desktop(0x33, 0x66, 0xaa);
// A rounding of a point between the two systems is worth a pixel of each.
constexpr int roundings = 4;

// One display in the server's pixels, with its scale factor.
struct ScaledDisplay {
    const char* name;
    QRect pixels;
    int ratio;
    // Off the display's centre, so that a point scaled about the wrong corner lands elsewhere.
    QPoint pointer() const { return pixels.topLeft() + QPoint(pixels.width() * 3 / 5, pixels.height() / 2); }
};

class LiveToolsScaledX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORLIN_REQUIRE_X11();
        ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
        ASSERT_TRUE(folder_.isValid());
        split_ = std::make_unique<X11Test::SplitMonitors>(QStringLiteral("SCALEDTOOLS"));
        ASSERT_TRUE(split_->isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
        // The test process runs at 1×: Qt's screens are the server's halves.
        displays_ = { ScaledDisplay { "left", QGuiApplication::screens().at(0)->geometry(), 1 },
            ScaledDisplay { "right", QGuiApplication::screens().at(1)->geometry(), 2 } };
        ASSERT_EQ(displays_.second.pixels.left(), displays_.first.pixels.right() + 1);

        environment_ = home_.environment();
        environment_.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("1"));
        environment_.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("1;2"));
        probe_ = std::make_unique<DesktopProbe>(environment_);
        ASSERT_TRUE(probe_->run(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), desktop.name() }));
        app_ = std::make_unique<RunningApp>(environment_);
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") >= 1; })) << qPrintable(log());
        ASSERT_NO_FATAL_FAILURE(putTheLaunchPanelAway());
    }

    // Where the tests look on a display: a column through the pointer, from above it to below the
    // spotlight's opening.
    static QRect lookedAt(const ScaledDisplay& display)
    {
        const QPoint p = display.pointer();
        return QRect(QPoint(p.x() - 60 * display.ratio, p.y() - 80 * display.ratio),
            QPoint(p.x() + 60 * display.ratio, p.y() + 210 * display.ratio));
    }
    // The launch brings its windows (the capture panel under the tray icon) in their own time; once
    // it has, a click on the bare desktop puts the panel away, as a person does before using the
    // tools.
    void putTheLaunchPanelAway()
    {
        ASSERT_TRUE(waitUntilLaunchSettled(log())) << qPrintable(log());
        const QPoint desktopCorner = displays_.first.pixels.bottomLeft() + QPoint(30, -30);
        QString covering;
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] {
                covering.clear();
                for (const QString& window : probe_->appWindows(app_->processId())) {
                    const QRect rect = probe_->windowRect(window);
                    // The displays' own see-through windows show nothing here.
                    if (rect == displays_.first.pixels || rect == displays_.second.pixels)
                        continue;
                    if (rect.intersects(lookedAt(displays_.first)) || rect.intersects(lookedAt(displays_.second)))
                        covering += QStringLiteral(" %1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
                }
                if (covering.isEmpty())
                    return true;
                probe_->click(desktopCorner, 1);
                QTest::qWait(500);
                return false;
            }))
            << "windows of ours stay where the tools are looked at:" << qPrintable(covering);
    }

    void TearDown() override
    {
        app_.reset();
        split_.reset();
    }

    const QString& log() const { return app_->log(); }
    int applied(const char* mode) const
    {
        return int(log().count(QStringLiteral("Quorlin: mode applied mode=%1\n").arg(QLatin1String(mode))));
    }
    // Keys as a person types them, a moment after the last ones acted.
    bool type(const QString& keys) const
    {
        pauseAsAPersonDoes();
        return probe_->type(keys);
    }
    // The pointer brought to the display's point by a program, then the last stretch by hand
    // (relative moves, which the raw input stream reports in the server's pixels): both ways of
    // moving it count.
    bool bringPointer(const QPoint& to) const
    {
        constexpr int steps = 10;
        const QPoint step(3, 2);
        return probe_->warp(to - step * steps) && probe_->glide(step, steps);
    }
    QRect windowOver(const char* name, const QPoint& point) const
    {
        return probe_->windowNamedOver(QLatin1String(name), point);
    }
    std::string windowsNamed(const char* name) const { return probe_->describeWindowsNamed(QLatin1String(name)); }
    // Brings the pointer onto the display and, unless a tool draws the halo in its own picture,
    // waits for the halo's window around it.
    void pointAt(const ScaledDisplay& display, const std::string& at, bool haloWindow = true)
    {
        ASSERT_TRUE(bringPointer(display.pointer()));
        const QPoint here = probe_->pointer();
        ASSERT_EQ(here, display.pointer()) << at;
        if (!haloWindow)
            return;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return centredNear(windowOver("^Quorlin Halo$", here), here, roundings);
        })) << at
            << ": the halo is not around the pointer at " << here.x() << "," << here.y()
            << ", halos:" << windowsNamed("^Quorlin Halo$");
    }

    QTemporaryDir folder_;
    std::unique_ptr<X11Test::SplitMonitors> split_;
    std::pair<ScaledDisplay, ScaledDisplay> displays_;
    AppHome home_;
    QProcessEnvironment environment_;
    std::unique_ptr<DesktopProbe> probe_;
    std::unique_ptr<RunningApp> app_;
};

} // namespace

// The halo (on by default) goes with the pointer from one display to the other and back, and is
// as large on each as its scale makes it.
TEST_F(LiveToolsScaledX11, TheHaloLandsUnderThePointerOnBothDisplays)
{
    QSize sizes[2];
    for (int round = 1; round <= 3; ++round) {
        int index = 0;
        for (const ScaledDisplay& display : { displays_.first, displays_.second }) {
            const std::string at = "round " + std::to_string(round) + ", " + display.name;
            ASSERT_NO_FATAL_FAILURE(pointAt(display, at));
            const QRect halo = windowOver("^Quorlin Halo$", display.pointer());
            EXPECT_TRUE(display.pixels.contains(halo)) << at << ": the halo reaches off its display";
            if (round == 1)
                sizes[index] = halo.size();
            else
                EXPECT_EQ(halo.size(), sizes[index]) << at;
            ++index;
        }
    }
    EXPECT_NEAR(sizes[1].width(), 2 * sizes[0].width(), 4) << "the right display shows it at twice the size";
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}

// The spotlight, three times in one launch: its opening is around the pointer on whichever display
// the pointer is, and the rest of that display is dimmed.
TEST_F(LiveToolsScaledX11, TheSpotlightOpensUnderThePointerOnBothDisplays)
{
    // Inside the opening (130 points across), clear of the halo; and well beyond the opening.
    constexpr int clearPoints = 70;
    constexpr int dimPoints = 200;
    ASSERT_NO_FATAL_FAILURE(pointAt(displays_.first, "before"));
    QImage shot;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !(shot = probe_->screenshot(folder_)).isNull(); }));
    // The desktop as it shows (a compositing manager paints its own background).
    const QColor bare = shot.pixelColor(displays_.first.pointer() + QPoint(0, clearPoints));
    for (int use = 1; use <= 3; ++use) {
        ASSERT_NO_FATAL_FAILURE(pointAt(displays_.first, "use " + std::to_string(use)));
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+s")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("spotlight") == use; })) << qPrintable(log());
        for (const ScaledDisplay& display : { displays_.first, displays_.second, displays_.first }) {
            const std::string at = "use " + std::to_string(use) + ", " + display.name;
            ASSERT_NO_FATAL_FAILURE(pointAt(display, at, false));
            const QPoint clear = display.pointer() + QPoint(0, clearPoints * display.ratio);
            const QPoint dim = display.pointer() + QPoint(0, dimPoints * display.ratio);
            const QPoint above = display.pointer() - QPoint(0, clearPoints * display.ratio);
            ASSERT_TRUE(display.pixels.contains(dim));
            EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                shot = probe_->screenshot(folder_);
                return !shot.isNull() && colourDistance(shot.pixelColor(clear), bare) <= 6
                    && colourDistance(shot.pixelColor(above), bare) <= 6
                    && colourDistance(shot.pixelColor(dim), bare) > 40;
            })) << at
                << ": no opening around the pointer: " << qPrintable(shot.pixelColor(clear).name()) << " and "
                << qPrintable(shot.pixelColor(above).name()) << " inside, " << qPrintable(shot.pixelColor(dim).name())
                << " outside, the desktop " << qPrintable(bare.name());
        }
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+s")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == use + 1; })) << qPrintable(log());
        const QPoint dim = displays_.first.pointer() + QPoint(0, dimPoints);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            shot = probe_->screenshot(folder_);
            return !shot.isNull() && colourDistance(shot.pixelColor(dim), bare) <= 6;
        })) << "use "
            << use << ": the dimming stayed after the spotlight went";
    }
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}

// The magnifier, three times in one launch: its loupe is around the pointer on whichever display
// the pointer is, as large as that display's scale makes it, the same on every use.
TEST_F(LiveToolsScaledX11, TheMagnifiersLoupeLandsUnderThePointerOnBothDisplays)
{
    QSize sizes[2];
    for (int use = 1; use <= 3; ++use) {
        ASSERT_NO_FATAL_FAILURE(pointAt(displays_.first, "use " + std::to_string(use)));
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+z")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("zoom") == use; })) << qPrintable(log());
        int index = 0;
        for (const ScaledDisplay& display : { displays_.first, displays_.second }) {
            const std::string at = "use " + std::to_string(use) + ", " + display.name;
            ASSERT_NO_FATAL_FAILURE(pointAt(display, at, false));
            const QPoint here = display.pointer();
            // The loupe once the first picture came (the box that says it is coming is wider).
            EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                const QRect loupe = windowOver("^Quorlin Magnifier$", here);
                return centredNear(loupe, here, roundings) && loupe.width() < 400 * display.ratio;
            })) << at
                << ": no loupe around the pointer at " << here.x() << "," << here.y()
                << ", loupes:" << windowsNamed("^Quorlin Magnifier$");
            const QRect loupe = windowOver("^Quorlin Magnifier$", here);
            EXPECT_TRUE(display.pixels.contains(loupe)) << at << ": the loupe reaches off its display";
            if (use == 1)
                sizes[index] = loupe.size();
            else
                EXPECT_EQ(loupe.size(), sizes[index]) << at;
            ++index;
        }
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+z")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == use + 1; })) << qPrintable(log());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return windowOver("^Quorlin Magnifier$", displays_.first.pointer()).isEmpty()
                && windowOver("^Quorlin Magnifier$", displays_.second.pointer()).isEmpty();
        })) << "use "
            << use << ": the loupe stayed:" << windowsNamed("^Quorlin Magnifier$");
    }
    EXPECT_NEAR(sizes[1].width(), 2 * sizes[0].width(), 6) << "the right display shows it at twice the size";
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}
