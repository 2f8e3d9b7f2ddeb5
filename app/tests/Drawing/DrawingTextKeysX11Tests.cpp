// The text tool of the built application, with keys as a person types them: Escape while a text
// is being typed closes the field and nothing more (the drawing mode stays), a second Escape
// leaves the mode; Return commits the text. Several rounds in one launch.
#include "App/DesktopProbe.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the box differ from the same pixels of the other picture.
int changedPixels(const QImage& a, const QImage& b, const QRect& box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

bool typeText(const QList<int>& keys)
{
    for (const int key : keys) {
        if (!X11Test::typeKeyCombination({}, key))
            return false;
    }
    return true;
}

} // namespace

TEST(DrawingTextKeysX11, EscapeClosesTheFieldThenLeavesTheModeAndReturnCommits)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    const QLatin1String drawApplied("Quorlin: mode applied mode=draw");
    const QLatin1String noneApplied("Quorlin: mode applied mode=none");
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(noneApplied); })) << qPrintable(log);
    QTest::qWait(500);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint click = screen.topLeft() + QPoint(300, 400);
    // The field's shaded band lies just above and to the right of the click; the typed letters
    // start at the click.
    const QRect fieldBand(click.x() + 60, click.y() - 10, 80, 8);
    const QRect letters(click.x(), click.y() - 30, 60, 36);
    const QPoint away = screen.topLeft() + QPoint(1200, 150);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int draws = log.count(drawApplied);
        const int nones = log.count(noneApplied);
        ASSERT_TRUE(X11Test::movePointerTo(click.x(), click.y() + 200));
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(drawApplied) > draws; })) << qPrintable(log);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, tKey));
        // The pointer goes where the field will open first: the pointer's halo, which follows it,
        // is then part of the picture every later one is compared with.
        ASSERT_TRUE(X11Test::movePointerTo(click.x(), click.y()));
        // The canvas before any field, once its tint has settled.
        QImage before = screenShot();
        int steady = 0;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            QTest::qWait(150);
            const QImage now = screenShot();
            steady
                = (now.pixel(away) == before.pixel(away) && changedPixels(now, before, letters) == 0) ? steady + 1 : 0;
            before = now;
            return steady >= 3;
        }));

        // Escape while typing: the field goes, the mode stays.
        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return changedPixels(screenShot(), before, fieldBand) > 200; }))
            << "the field opens at the click";
        ASSERT_TRUE(typeText({ hKey, iKey, hKey }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage now = screenShot();
            return changedPixels(now, before, fieldBand) == 0 && changedPixels(now, before, letters) == 0;
        })) << "the field closes and the typed text is gone"
            << qPrintable(log);
        // Still drawing: a click opens a new field.
        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return changedPixels(screenShot(), before, fieldBand) > 200; }))
            << qPrintable(log);
        EXPECT_EQ(log.count(noneApplied), nones) << "the first Escape left the drawing mode";

        // Return commits what was typed.
        ASSERT_TRUE(typeText({ hKey, iKey, hKey, iKey }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage now = screenShot();
            return changedPixels(now, before, fieldBand) == 0 && changedPixels(now, before, letters) > 40;
        })) << "the text stays on the canvas";
        const QImage committed = screenShot();
        committed.save(QStringLiteral(QUORLIN_BINARY_DIR "/drawing-text-keys-x11.png"));
        EXPECT_EQ(log.count(noneApplied), nones);

        // With no field open, Escape leaves the mode.
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(noneApplied) > nones; })) << qPrintable(log);
    }
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
