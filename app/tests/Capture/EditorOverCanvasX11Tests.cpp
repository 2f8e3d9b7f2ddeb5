// The annotation editor opened over the drawing canvas of the built application, as a teacher
// opens it: drawing, then Alt+Shift+4 and a drag open the editor on the capture, ten times in one
// launch. Each time the editor has the keyboard as it opens: Ctrl+Z undoes the editor's arrow and
// leaves the teacher's stroke on the canvas, Ctrl+Shift+Z brings the arrow back, Ctrl+S asks where
// to save (screen control stays off), and after Escape in that dialog the keyboard is the editor's
// again (Ctrl+Z acts there) and a global shortcut acts while the editor is active.
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

bool typeAtDesk(const QList<int>& modifiers, int key)
{
    pauseAsAPersonDoes();
    return X11Test::typeKeyCombination(modifiers, key);
}

QImage canvasTestScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The editor's arrow: strongly red pixels inside the rectangle.
int redPixelsOnScreen(const QImage& screen, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 190 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

int logLines(const QString& log, const char* line)
{
    return log.count(QLatin1String(line));
}

} // namespace

TEST(EditorOverCanvasX11, AnEditorOpenedWhileDrawingHasTheKeyboardEveryTime)
{
    QUORLIN_REQUIRE_X11();
    const QString binary = RunningApp::binaryPath();
    ASSERT_TRUE(runningInstances(binary).isEmpty()) << "an earlier instance still runs";
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = home.environment();
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    const DesktopProbe probe(environment);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto windowsNamed = [&](const char* pattern) {
        return probe.visibleWindows({ QStringLiteral("--name"), QString::fromLatin1(pattern) });
    };

    // Drawing, and a stroke down the left of the screen, clear of where the editor opens.
    ASSERT_TRUE(X11Test::movePointerTo(screen.center().x(), screen.center().y()));
    ASSERT_TRUE(typeAtDesk({ controlKey, shiftKey }, dKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied mode=draw")); }))
        << qPrintable(log);
    QTest::qWait(600);
    const QImage blank = canvasTestScreen();
    const QPoint strokeFrom = screen.topLeft() + QPoint(150, 260);
    const QPoint strokeTo = screen.topLeft() + QPoint(190, 860);
    ASSERT_TRUE(probe.drag(strokeFrom, strokeTo, 24));
    const auto strokeShown = [&] {
        return pointsChangedAlong(blank, canvasTestScreen(), strokeFrom - screen.topLeft(), strokeTo - screen.topLeft(), 2,
            8, 10);
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return strokeShown() >= 6; })) << "the teacher's stroke does not show";
    const int screenControlOn = logLines(log, "Quorlin: screen control on");

    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        const QPoint from = screen.topLeft() + QPoint(1300 + 10 * round, 260);
        ASSERT_TRUE(X11Test::movePointerTo(from.x(), from.y()));
        ASSERT_TRUE(typeAtDesk({ altKey, shiftKey }, fourKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !windowsNamed("^Quorlin Area Selector$").isEmpty(); }))
            << qPrintable(log);
        QTest::qWait(300);
        ASSERT_TRUE(probe.drag(from, from + QPoint(360, 260)));

        QStringList editors;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            editors = windowsNamed("^Quorlin Shot");
            return editors.size() == 1;
        })) << qPrintable(log);
        const QString title = probe.windowName(editors.first()).value_or(QString());
        ASSERT_FALSE(title.isEmpty());
        // The editor has the keyboard as it opens, and keeps it.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(title); }))
            << "the editor did not get the keyboard\n"
            << qPrintable(log);
        QTest::qWait(400);
        ASSERT_TRUE(X11Test::focusedWindowTitleContains(title)) << "the keyboard went from the editor\n" << qPrintable(log);

        // An arrow across the middle of the editor's picture (the captured grey desktop there).
        const QRect editor = probe.windowRect(editors.first());
        const QPoint middle = editor.center();
        const QRect arrowArea = QRect(middle - QPoint(140, 80), middle + QPoint(140, 80)).translated(-screen.topLeft());
        ASSERT_TRUE(probe.drag(middle - QPoint(120, 60), middle + QPoint(120, 60)));
        const auto arrowShown = [&] { return redPixelsOnScreen(canvasTestScreen(), arrowArea) > 40; };
        ASSERT_TRUE(QuorlinTest::waitUntil(arrowShown)) << "no arrow drawn in the editor";

        // Ctrl+Z: the editor's arrow goes, the teacher's stroke stays.
        ASSERT_TRUE(typeAtDesk({ controlKey }, zKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !arrowShown(); })) << "Ctrl+Z did not undo in the editor";
        QTest::qWait(300);
        EXPECT_GE(strokeShown(), 6) << "Ctrl+Z undid the teacher's stroke";
        // Ctrl+Shift+Z (the magnifier's shortcut elsewhere) redoes it there.
        ASSERT_TRUE(typeAtDesk({ controlKey, shiftKey }, zKey));
        EXPECT_TRUE(QuorlinTest::waitUntil(arrowShown)) << "Ctrl+Shift+Z did not redo in the editor";

        // Ctrl+S asks where to save; screen control stays off.
        ASSERT_TRUE(typeAtDesk({ controlKey }, sKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !windowsNamed("^Save Annotated$").isEmpty(); }))
            << qPrintable(log);
        EXPECT_EQ(logLines(log, "Quorlin: screen control on"), screenControlOn) << "Ctrl+S turned screen control on";
        QTest::qWait(300);
        ASSERT_TRUE(typeAtDesk({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return windowsNamed("^Save Annotated$").isEmpty(); }));
        // The keyboard is the editor's again, and its keys act there.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(title); }))
            << "the keyboard did not come back to the editor\n"
            << qPrintable(log);
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return lastLogValue(log, QStringLiteral("Quorlin: keyboard ")) == QLatin1String("back with the tools"); }))
            << "the dialog still holds the keyboard\n"
            << qPrintable(log);
        ASSERT_TRUE(typeAtDesk({ controlKey }, zKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !arrowShown(); })) << "Ctrl+Z after the dialog did not act";
        EXPECT_GE(strokeShown(), 6) << "the teacher's stroke went";

        // A global shortcut acts while the editor is active: the area selector comes, and Escape
        // there leaves the editor.
        ASSERT_TRUE(typeAtDesk({ altKey, shiftKey }, fourKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !windowsNamed("^Quorlin Area Selector$").isEmpty(); }))
            << "Alt+Shift+4 did not act over the editor\n"
            << qPrintable(log);
        QTest::qWait(300);
        ASSERT_TRUE(typeAtDesk({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return windowsNamed("^Quorlin Area Selector$").isEmpty(); }));
        ASSERT_EQ(windowsNamed("^Quorlin Shot"), editors) << "Escape in the selector closed the editor";

        // The keyboard is back in the editor; closed as a user closes a window, drawing goes on.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(title); }))
            << "the keyboard did not come back to the editor after the selector\n"
            << qPrintable(log);
        ASSERT_TRUE(probe.type(QStringLiteral("alt+F4")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return windowsNamed("^Quorlin Shot").isEmpty(); }))
            << qPrintable(log);
        EXPECT_EQ(lastLogValue(log, QStringLiteral("Quorlin: mode applied mode=")), QLatin1String("draw"));
    }
    EXPECT_GE(strokeShown(), 6) << "the teacher's stroke went";
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
