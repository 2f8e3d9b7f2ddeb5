// The live tools used as a person uses them: real key presses (each key held for a moment, then
// let go) through the X server, the same shortcut again and again in one launch, and every press
// taking effect. A press that arrives while our own key grab is active must not be taken for an
// automatic repeat of the previous one.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Drawing/DrawingToolShortcutItem.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinPlatform/Input/KeyPositionTable.h>
#include <QuorlinPlatform/Input/LinuxGlobalInputMonitor.h>

#include "App/DesktopProbe.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

bool type(const QList<int>& modifiers, int key)
{
    pauseAsAPersonDoes();
    return X11Test::typeKeyCombination(modifiers, key);
}

int xKeycodeOf(int virtualKey)
{
    const auto keycode = KeyPositionTable::xKeycode(static_cast<quint16>(virtualKey));
    return keycode ? *keycode : 0;
}

// A drag with the left button, in small steps.
bool stroke(const QPoint& from, const QPoint& to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()) || !X11Test::pressButton(1))
        return false;
    QTest::qWait(30);
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + (to - from) * step / 10;
        if (!X11Test::movePointerTo(p.x(), p.y()))
            return false;
        QTest::qWait(15);
    }
    const bool released = X11Test::releaseButton(1);
    QTest::qWait(60);
    return released;
}

} // namespace

// In drawing mode each tool letter, each colour digit, undo, redo, clear, shape recognition and
// auto-fade act on every press, twice over; Escape and the mode's own shortcut end it every time.
TEST(LiveToolsX11, DrawingKeysActOnEveryPressInOneLaunch)
{
    QUORLIN_REQUIRE_X11();
    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<LinuxGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.hotkeyManager().isTapHealthy(); }));
    QTest::qWait(300);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint origin = screen.topLeft() + QPoint(300, 300);
    ASSERT_TRUE(X11Test::movePointerTo(origin.x(), origin.y()));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(type({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.mode() == OverlayMode::draw; }));
        DrawingWindow* window = delegate.modeController().controlDrawingWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window->isVisible(); }));
        QTest::qWait(200);

        // Every tool letter, twice over.
        const auto& tools = DrawingToolShortcuts::primaryShortcutItems();
        for (int pass = 0; pass < 2; ++pass) {
            for (const DrawingToolShortcutItem& item : tools) {
                SCOPED_TRACE(item.keyLabel.toStdString());
                ASSERT_TRUE(type({}, xKeycodeOf(item.keyCode)));
                EXPECT_TRUE(QuorlinTest::waitUntil([&] { return settings.drawTool() == item.tool; }));
            }
        }
        // Every colour digit, twice over.
        const QColor swatches[]
            = { QuorlinPalette::swatchBlack(), QuorlinPalette::swatchRed(), QuorlinPalette::swatchBlue(),
                  QuorlinPalette::swatchOrange(), QuorlinPalette::swatchGreen(), QuorlinPalette::swatchWhite() };
        const int digitKeys[] = { 10, 11, 12, 13, 14, 15 };
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 6; ++i) {
                SCOPED_TRACE(i + 1);
                ASSERT_TRUE(type({}, digitKeys[i]));
                EXPECT_TRUE(QuorlinTest::waitUntil([&] { return settings.drawColor() == swatches[i]; }));
            }
        }

        // Three strokes with the pen; undo twice, redo once.
        ASSERT_TRUE(type({}, xKeycodeOf(35))); // P
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.drawTool() == DrawingTool::brush; }));
        DrawingView* view = window->drawingView();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(stroke(origin + QPoint(0, 60 * i), origin + QPoint(500, 60 * i + 20)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view->items().size() == 3; })) << view->items().size();
        ASSERT_TRUE(type({ controlKey }, zKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return view->items().size() == 2; }));
        ASSERT_TRUE(type({ controlKey }, zKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return view->items().size() == 1; }));
        ASSERT_TRUE(type({ controlKey }, yKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return view->items().size() == 2; }));

        // Clear all, twice (with a stroke in between).
        ASSERT_TRUE(type({ controlKey, shiftKey }, xKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return view->items().isEmpty(); }));
        ASSERT_TRUE(stroke(origin, origin + QPoint(400, 100)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view->items().size() == 1; }));
        ASSERT_TRUE(type({ controlKey, shiftKey }, xKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return view->items().isEmpty(); }));

        // Shape recognition and auto-fade flip on every press.
        for (int pass = 0; pass < 2; ++pass) {
            const bool recognition = settings.drawShapeRecognitionEnabled();
            ASSERT_TRUE(type({ controlKey }, rKey));
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return settings.drawShapeRecognitionEnabled() != recognition; }));
            const bool fade = settings.drawAutoFadeEnabled();
            ASSERT_TRUE(type({ controlKey }, fKey));
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return settings.drawAutoFadeEnabled() != fade; }));
        }

        // The first round ends with Escape, the second with the mode's own shortcut.
        if (round == 0)
            ASSERT_TRUE(type({}, escapeKey));
        else
            ASSERT_TRUE(type({ controlKey, shiftKey }, dKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return settings.mode() == OverlayMode::none; }));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !window->isActive(); }));
    }
    delegate.applicationWillTerminate();
}

// The built application, one launch: the spotlight on and off twice, drawing entered and left
// twice with a stroke each time (Escape, then its own shortcut), the magnifier left with Escape,
// and two area captures that leave two files.
TEST(LiveToolsX11, ModesAndCapturesWorkAgainAndAgainInOneLaunch)
{
    QUORLIN_REQUIRE_X11();
    const QString binary = RunningApp::binaryPath();
    ASSERT_TRUE(QFileInfo(binary).isExecutable()) << qPrintable(binary);
    ASSERT_TRUE(runningInstances(binary).isEmpty()) << "an earlier instance still runs";

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();

    QProcessEnvironment environment = home.environment();
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    const auto applied = [&](const char* mode) {
        return log.count(QStringLiteral("Quorlin: mode applied mode=%1\n").arg(QLatin1String(mode)));
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") >= 1; })) << qPrintable(log);
    // The keys act once they are ours.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    int none = applied("none");

    // Spotlight: on, off, on, off.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(type({ controlKey, shiftKey }, sKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("spotlight") == i; })) << qPrintable(log);
        ASSERT_TRUE(type({ controlKey, shiftKey }, sKey));
        ++none;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == none; })) << qPrintable(log);
    }

    // Drawing: a stroke, Escape; again, a second stroke, and the shortcut again ends it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (int i = 1; i <= 2; ++i) {
        const QPoint from = screen.topLeft() + QPoint(400, 300 + 200 * i);
        const QPoint to = from + QPoint(700, 40);
        ASSERT_TRUE(X11Test::movePointerTo(from.x(), from.y()));
        ASSERT_TRUE(type({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("draw") == i; })) << qPrintable(log);
        QTest::qWait(400);
        const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(stroke(from, to));
        // The stroke shows once the application has drawn it, later on a busy machine.
        int changed = 0;
        QuorlinTest::waitUntil([&] {
            const QImage after = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            changed = pointsChangedAlong(before, after, from - screen.topLeft(), to - screen.topLeft(), 2, 8, 10);
            return changed >= 5;
        });
        EXPECT_GE(changed, 5) << "stroke " << i << " shows on the screen";
        if (i == 1)
            ASSERT_TRUE(type({}, escapeKey));
        else
            ASSERT_TRUE(type({ controlKey, shiftKey }, dKey));
        ++none;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == none; })) << qPrintable(log);
    }

    // The magnifier, left with Escape, twice.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(type({ controlKey, shiftKey }, zKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("zoom") == i; })) << qPrintable(log);
        QTest::qWait(300);
        ASSERT_TRUE(type({}, escapeKey));
        ++none;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == none; })) << qPrintable(log);
    }

    // Two area captures, two files.
    const DesktopProbe probe(environment);
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(type({ altKey, shiftKey }, fourKey));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] {
                return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                            .isEmpty();
            }))
            << qPrintable(log);
        QTest::qWait(300);
        const QPoint from = screen.topLeft() + QPoint(200 + 100 * i, 200);
        ASSERT_TRUE(stroke(from, from + QPoint(300, 200)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return QDir(captures).entryList({ QStringLiteral("*.png") }, QDir::Files).size() == i;
        })) << qPrintable(log);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                .isEmpty();
        }));
        QTest::qWait(700); // the capture toast
    }
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}

// Escape pressed while another program has the keyboard focus ends the spotlight and the
// magnifier, in turn, three times each in one launch; each mode starts again afterwards.
TEST(LiveToolsX11, EscapeEndsTheSpotlightAndTheMagnifierEveryTime)
{
    QUORLIN_REQUIRE_X11();
    const QString binary = RunningApp::binaryPath();
    ASSERT_TRUE(runningInstances(binary).isEmpty()) << "an earlier instance still runs";
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    const auto applied = [&](const char* mode) {
        return log.count(QStringLiteral("Quorlin: mode applied mode=%1\n").arg(QLatin1String(mode)));
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") >= 1; })) << qPrintable(log);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    QTest::qWait(800);

    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    int none = applied("none");
    struct Tool {
        const char* mode;
        int key;
    };
    const Tool tools[] = { { "spotlight", sKey }, { "zoom", zKey } };
    for (int round = 1; round <= 3; ++round) {
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(tool.mode) + " round " + std::to_string(round));
            ASSERT_TRUE(probe.hasFocus());
            ASSERT_TRUE(X11Test::movePointerTo(700 + 40 * round, 500));
            ASSERT_TRUE(type({ controlKey, shiftKey }, tool.key));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied(tool.mode) == round; })) << qPrintable(log);
            QTest::qWait(300);
            ASSERT_TRUE(type({}, escapeKey));
            ++none;
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == none; })) << qPrintable(log);
        }
    }
    // Nothing more ends or starts from one press.
    QTest::qWait(500);
    EXPECT_EQ(applied("none"), none) << qPrintable(log);
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}

// Alt+Shift+4 while another program has the focus: the selector owns the keyboard while it is
// up (the program receives none of Ctrl+C, Ctrl+A, Escape) and gives it back on every way out;
// the colour pick copies and says so.
TEST(LiveToolsX11, TheAreaSelectorOwnsTheKeyboardWhileItIsUp)
{
    QUORLIN_REQUIRE_X11();
    const QString binary = RunningApp::binaryPath();
    ASSERT_TRUE(runningInstances(binary).isEmpty()) << "an earlier instance still runs";
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = home.environment();
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied mode=none")); }))
        << qPrintable(log);
    QTest::qWait(800);

    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    const DesktopProbe desktop(environment);
    const auto selectorUp = [&] {
        return !desktop.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                    .isEmpty();
    };
    const auto drain = [&] {
        QList<int> keys;
        while (const auto key = probe.nextKeyPress(std::chrono::milliseconds(150)))
            keys << *key;
        return keys;
    };

    struct Way {
        const char* name;
        QList<int> modifiers;
        int key;
        const char* toast; // what the toast says, when the way has one
    };
    const Way ways[] = {
        { "Ctrl+C picks the colour", { controlKey }, cKey, "Quorlin: toast text=Color #" },
        { "Escape cancels", {}, escapeKey, nullptr },
        { "Ctrl+A over no code, then Escape", { controlKey }, aKey, nullptr },
        { "Ctrl+C again", { controlKey }, cKey, "Quorlin: toast text=Color #" },
    };
    int toasts = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(probe.hasFocus());
        ASSERT_TRUE(X11Test::movePointerTo(900, 600));
        ASSERT_TRUE(type({ altKey, shiftKey }, fourKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(selectorUp)) << qPrintable(log);
        QTest::qWait(300);
        drain(); // Alt and Shift went down before the selector came
        ASSERT_TRUE(type(way.modifiers, way.key));
        if (way.key == aKey) {
            QTest::qWait(400);
            EXPECT_TRUE(selectorUp()) << "no code under the pointer: the selector stays";
            ASSERT_TRUE(type({}, escapeKey));
        }
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !selectorUp(); })) << qPrintable(log);
        EXPECT_EQ(drain(), QList<int>()) << "the focused program received a key meant for the selector";
        if (way.toast) {
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return log.count(QLatin1String(way.toast)) == toasts + 1; }))
                << qPrintable(log);
            toasts = log.count(QLatin1String(way.toast));
        }
        // The keyboard is back with the program.
        ASSERT_TRUE(type({}, aKey));
        EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(aKey));
        drain();
    }
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
