// One press of a global hotkey acts once in the built application, tapped or held past the
// keyboard's repeat delay, as a user presses it: during a recording Alt+Shift+Space pauses and
// resumes the recording once a press, and Ctrl+Shift+D turns drawing on and off once a press. The
// key captions are on (the default), and the work they do between the paths of one press once let
// the press through twice.
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

using namespace X11Test::Keycodes;

// What each press did, in order: the values of `pattern`'s first group in the log.
QStringList outcomes(const QString& log, const QRegularExpression& pattern)
{
    QStringList values;
    for (auto it = pattern.globalMatch(log); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// Presses `key` with `modifiers` once for each hold, a person's look at the screen apart, each time waiting
// until the press has acted (one more line of `pattern`).
void pressEachHeld(const QString& log, const QRegularExpression& pattern, const QList<int>& modifiers, int key,
    const QList<std::chrono::milliseconds>& holds)
{
    for (const std::chrono::milliseconds hold : holds) {
        SCOPED_TRACE(testing::Message() << "held " << hold.count() << " ms");
        const qsizetype before = outcomes(log, pattern).size();
        // A look at the screen between two presses: the key caption of the last one has gone.
        QTest::qWait(2000);
        ASSERT_TRUE(X11Test::typeKeyCombination(modifiers, key, hold));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return outcomes(log, pattern).size() > before; })) << qPrintable(log);
    }
}

} // namespace

TEST(GlobalHotkeyPressesX11, EachPressActsOnceTappedOrHeld)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(home.writeSettings(
        R"({"recordingAudioDeviceUID":null,"recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
        R"("recordingRegionEnabled":false,"recordingMaxFPS":30})"));
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied")); }))
        << qPrintable(log);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);

    // Short taps and holds of 1.5 s (past the repeat delay), mixed.
    const QList<std::chrono::milliseconds> holds { 80ms, 1500ms, 80ms, 300ms, 1500ms, 1500ms };

    // 1. A full-display recording, paused and resumed from the keyboard.
    pauseAsAPersonDoes();
    ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin Recording: state recording=1"));
    })) << qPrintable(log);
    const QRegularExpression paused(QStringLiteral("Quorlin Recording: paused=(\\d)"));
    ASSERT_NO_FATAL_FAILURE(pressEachHeld(log, paused, { altKey, shiftKey }, spaceKey, holds));
    pauseAsAPersonDoes();
    ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin Recording: finished file=")); }, 60000))
        << qPrintable(log);
    // Every delivery of the presses came before the stop's: one pause or resume a press.
    EXPECT_EQ(outcomes(log, paused), QStringList({ "1", "0", "1", "0", "1", "0" })) << qPrintable(log);

    // The finished recording opens in the trim editor, which takes the keyboard: Escape closes it.
    const QString file
        = log.section(QStringLiteral("Quorlin Recording: finished file="), -1).section(QLatin1Char('\n'), 0, 0);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(QFileInfo(file).fileName()); }))
        << qPrintable(log);
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: video trim editor closed"));
    })) << qPrintable(log);
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return !X11Test::focusedWindowTitleContains(QFileInfo(file).fileName()); }));

    // 2. Drawing on and off, in the same launch.
    const QRegularExpression mode(QStringLiteral("Quorlin: mode applied mode=(\\w+)"));
    const qsizetype modesBefore = outcomes(log, mode).size();
    ASSERT_NO_FATAL_FAILURE(pressEachHeld(log, mode, { controlKey, shiftKey }, dKey, holds));
    // Quitting comes after every delivery of the presses.
    EXPECT_TRUE(app.quit()) << qPrintable(log);
    EXPECT_EQ(outcomes(log, mode).mid(modesBefore), QStringList({ "draw", "none", "draw", "none", "draw", "none" }))
        << qPrintable(log);
}
