// The recent card and the mascot of the built application, as a user meets them: two area
// captures in a row each show first in the panel's recent card with their picture, and the
// handle's octopus looks left and right as the pointer moves across the screen.
#include "App/DesktopProbe.h"
#include "ForeignPictureWindow.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using namespace X11Test::Keycodes;

QImage screenPicture()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The left edge of the leftmost 5 × 5 block of the colour inside the area, if there is one.
std::optional<int> leftmostBlock(const QImage& screen, const QRect& area, const QColor& colour)
{
    for (int x = area.left(); x + 5 <= area.right(); ++x) {
        for (int y = area.top(); y + 5 <= area.bottom(); ++y) {
            bool all = true;
            for (int dy = 0; dy < 5 && all; ++dy)
                for (int dx = 0; dx < 5 && all; ++dx)
                    all = near(screen.pixel(x + dx, y + dy), colour, 24);
            if (all)
                return x;
        }
    }
    return std::nullopt;
}

// Where the holes of the handle's eyes are, across: the darkness-weighted centre of the head's
// eye band, or none while the eyes are shut.
std::optional<double> pupilCentre(const QImage& screen, const QRect& handle)
{
    double weight = 0;
    double sum = 0;
    for (int y = handle.top() + 8; y <= handle.top() + 16; ++y) {
        for (int x = handle.left() + 9; x <= handle.left() + 19; ++x) {
            const double darkness = 1.0 - qGray(screen.pixel(x, y)) / 255.0;
            weight += darkness;
            sum += darkness * x;
        }
    }
    if (weight < 1.0)
        return std::nullopt;
    return sum / weight;
}

} // namespace

TEST(RecentAndMascotX11, CapturesShowFirstInTheRecentCardAndTheHandleWatchesThePointer)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();

    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
    environment.insert(QStringLiteral("QUORLIN_STATUS_HANDLE"), QStringLiteral("handle"));
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: status item installed tray=no"));
    })) << qPrintable(log);
    std::optional<QRect> handle;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        for (const QString& window : probe.appWindows(app.processId())) {
            const QRect rect = probe.windowRect(window);
            if (rect.width() > 0 && rect.width() <= 40 && rect.height() <= 40)
                handle = rect;
        }
        return handle.has_value();
    }));

    // The eyes follow the pointer to each side of the screen, twice.
    const QSize display = probe.displaySize();
    const auto lookFrom = [&](int x) -> std::optional<double> {
        if (!X11Test::movePointerTo(x, display.height() / 2) || !X11Test::movePointerBy(x < 100 ? -2 : 2, 0))
            return std::nullopt;
        QTest::qWait(300);
        double total = 0;
        int samples = 0;
        for (int attempt = 0; attempt < 12 && samples < 4; ++attempt) {
            if (const auto centre = pupilCentre(screenPicture(), *handle)) {
                total += *centre;
                ++samples;
            }
            QTest::qWait(60);
        }
        if (samples == 0)
            return std::nullopt;
        return total / samples;
    };
    for (int round = 0; round < 2; ++round) {
        const auto left = lookFrom(4);
        const auto right = lookFrom(display.width() - 4);
        ASSERT_TRUE(left && right);
        EXPECT_GT(*right - *left, 0.5) << "round " << round << ": left " << *left << " right " << *right;
    }

    // Two area captures over another program's picture: each shows first in the recent card.
    const struct {
        QColor colour;
    } shots[] = { { QColor(220, 20, 60) }, { QColor(30, 60, 220) } };
    for (const auto& shot : shots) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(shot.colour);
        QPainter(&picture).fillRect(140, 0, 160, 200, QColor(240, 200, 10));
        ForeignPictureWindow fixture(QPoint(400, 300), picture);
        ASSERT_TRUE(fixture.isReady());
        ASSERT_TRUE(X11Test::movePointerTo(300, 300));
        ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, fourKey));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] {
                return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                            .isEmpty();
            }))
            << qPrintable(log);
        QTest::qWait(400);
        const int before = int(QDir(captures).entryList({ QStringLiteral("*.png") }, QDir::Files).size());
        ASSERT_TRUE(probe.xdotool({ "mousemove", "420", "320", "mousedown", "1" }).has_value());
        for (int step = 1; step <= 10; ++step)
            ASSERT_TRUE(
                probe.xdotool({ "mousemove", QString::number(420 + 26 * step), QString::number(320 + 16 * step) }));
        ASSERT_TRUE(probe.xdotool({ "mouseup", "1" }).has_value());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return QDir(captures).entryList({ QStringLiteral("*.png") }, QDir::Files).size() > before;
        })) << qPrintable(log);

        // Open the panel from the handle and find the capture's colours in its recent strip: the
        // newest card is the leftmost, so the capture's own colour comes before the other's.
        QTest::qWait(300);
        ASSERT_TRUE(probe.click(handle->center(), 1));
        std::optional<QRect> panel;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return (panel = probe.otherWindow(app.processId(), *handle)).has_value() && panel->height() > 400;
        })) << qPrintable(log);
        std::optional<int> own;
        std::optional<int> other;
        const QColor otherColour = shot.colour == shots[0].colour ? shots[1].colour : shots[0].colour;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage screen = screenPicture();
            const QRect strip(panel->left(), panel->top() + panel->height() / 2, panel->width(), panel->height() / 2);
            own = leftmostBlock(screen, strip, shot.colour);
            other = leftmostBlock(screen, strip, otherColour);
            return own.has_value();
        })) << "the capture's picture is not in the recent card";
        if (other) {
            EXPECT_LT(*own, *other);
        }
        // Close the panel again with a click on the handle, the pointer coming from the panel (a
        // synchronous move to where the pointer already is would wait for ever).
        ASSERT_TRUE(X11Test::movePointerTo(panel->center().x(), panel->center().y()));
        ASSERT_TRUE(probe.click(handle->center(), 1));
        QTest::qWait(400);
    }
}
