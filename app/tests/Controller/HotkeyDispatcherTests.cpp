#include <QuorlinApp/Controller/BuiltInHotkeyActionID.h>
#include <QuorlinApp/Controller/HotkeyDispatcher.h>

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {
using K = HotkeyCommand::Kind;

// Runs what passed the checks as the test says.
struct ScriptedHandler : HotkeyHandler {
    std::function<void(const HotkeyCommand&)> onHotkey;
    std::function<void(const HotkeyActionID&)> onRegistered;

    void handleHotkey(const HotkeyCommand& command) override { onHotkey(command); }
    void handleRegisteredHotkey(const HotkeyActionID& id) override { onRegistered(id); }
};

struct DispatcherHarness {
    HotkeyRegistry registry;
    double now = 100.0;
    ScriptedHandler handler;
    HotkeyDispatcher dispatcher;
    QStringList ran;

    explicit DispatcherHarness(QuorlinEdition edition = QuorlinEdition::combo)
        : dispatcher(edition, registry, handler, [this] { return now; })
    {
        BuiltInHotkeyActionID::registerBuiltInHotkeyActions(registry, edition);
        handler.onHotkey = [this](const HotkeyCommand& command) { ran << command.dispatchIdentifier(); };
        handler.onRegistered = [this](const HotkeyActionID& id) { ran << QStringLiteral("handled:") + id.rawValue; };
    }
};
} // namespace

TEST(HotkeyDispatcher, RepeatsWithinTheWindowRunOnce)
{
    // Each step: seconds after the start, the command; what runs is the list of identifiers.
    struct Step {
        double at;
        HotkeyCommand command;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        QStringList expected;
    } cases[] = {
        { "same id within 0.16 s", { { 0, K::toggleDraw }, { 0.1, K::toggleDraw } }, { "toggleDraw" } },
        { "same id 0.2 s later", { { 0, K::toggleDraw }, { 0.2, K::toggleDraw } }, { "toggleDraw", "toggleDraw" } },
        { "exactly 0.16 s later", { { 0, K::toggleDraw }, { 0.16, K::toggleDraw } }, { "toggleDraw", "toggleDraw" } },
        { "A B A within the window",
            { { 0, K::toggleSpotlight }, { 0.05, K::toggleZoom }, { 0.1, K::toggleSpotlight } },
            { "toggleSpotlight", "toggleZoom", "toggleSpotlight" } },
        { "a dropped repeat does not move the time",
            { { 0, K::toggleDraw }, { 0.1, K::toggleDraw }, { 0.17, K::toggleDraw } }, { "toggleDraw", "toggleDraw" } },
        { "payloads make distinct ids",
            { { 0, HotkeyCommand::drawColor(1) }, { 0.01, HotkeyCommand::drawColor(2) },
                { 0.02, HotkeyCommand::drawColor(2) }, { 0.03, HotkeyCommand::drawTool(DrawingTool::eraser) } },
            { "drawColor:1", "drawColor:2", "drawTool:eraser" } },
    };
    for (const Case& c : cases) {
        DispatcherHarness h;
        for (const Step& step : c.steps) {
            h.now = step.at;
            h.dispatcher.dispatch(step.command);
        }
        EXPECT_EQ(h.ran, c.expected) << c.name;
    }
}

TEST(HotkeyDispatcher, ASlowCommandDoesNotLetItsSecondDeliveryThrough)
{
    // One press reaches two paths in the same event; the first path's command takes 0.3 s.
    DispatcherHarness h;
    h.handler.onHotkey = [&](const HotkeyCommand& command) {
        h.ran << command.dispatchIdentifier();
        h.now += 0.3;
    };
    h.dispatcher.dispatch(K::toggleDraw);
    h.now += 0.01;
    h.dispatcher.dispatch(K::toggleDraw);
    EXPECT_EQ(h.ran, QStringList { "toggleDraw" });
    h.now += 0.2;
    h.dispatcher.dispatch(K::toggleDraw);
    EXPECT_EQ(h.ran.size(), 2) << "a new press after the window runs";
}

TEST(HotkeyDispatcher, APressKnownByItsServerTimeRunsOnceAndAnotherPressRunsHoweverSoon)
{
    // Each step: seconds after the start, the X server's time of the press (0: the path does not
    // know it); what runs is how many times the one identifier ran.
    struct Step {
        double at;
        quint32 keyTime;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        int expectedRuns;
    } cases[] = {
        // A picker opened, closed with Escape and opened again at once, on a machine that ran the
        // first opening late.
        { "two presses 0.05 s apart", { { 0, 1000 }, { 0.05, 1235 } }, 2 },
        { "one press by two paths 2 s apart", { { 0, 1000 }, { 2.0, 1000 } }, 1 },
        { "one press, the second path without its time", { { 0, 1000 }, { 0.05, 0 } }, 1 },
        { "one press, the first path without its time", { { 0, 0 }, { 0.05, 1000 } }, 1 },
        { "an untimed path after the window", { { 0, 1000 }, { 0.2, 0 } }, 2 },
        { "three presses, each by two paths",
            { { 0, 1000 }, { 0.01, 1000 }, { 0.05, 1100 }, { 0.06, 1100 }, { 0.1, 1200 }, { 0.5, 1200 } }, 3 },
    };
    for (const Case& c : cases) {
        DispatcherHarness h;
        for (const Step& step : c.steps) {
            h.now = step.at;
            h.dispatcher.dispatch(K::captureScreenshotWindow, step.keyTime);
        }
        EXPECT_EQ(h.ran.size(), c.expectedRuns) << c.name;
    }
}

TEST(HotkeyDispatcher, OnePressThroughTheManagerAndASystemHotKeyRunsOnce)
{
    DispatcherHarness h;
    h.dispatcher.dispatch(HotkeyCommand::registeredAction(HotkeyActionID("capture.area")));
    h.now += 0.02;
    EXPECT_FALSE(h.dispatcher.dispatchRegisteredHotkey(HotkeyActionID("capture.area")));
    EXPECT_EQ(h.ran, QStringList { "registered:capture.area" });
    h.now += 0.3;
    EXPECT_TRUE(h.dispatcher.dispatchRegisteredHotkey(HotkeyActionID("capture.area")));
    EXPECT_EQ(h.ran.last(), "handled:capture.area");
    EXPECT_EQ(h.dispatcher.lastDispatchedHotkeyID(), QStringLiteral("registered:capture.area"));
}

TEST(HotkeyDispatcher, EditionGate)
{
    struct Case {
        QuorlinEdition edition;
        HotkeyCommand command;
        bool runs;
    } cases[] = {
        { QuorlinEdition::recording, K::captureScreenshotArea, false },
        { QuorlinEdition::recording, HotkeyCommand::registeredAction(HotkeyActionID("capture.area")), false },
        { QuorlinEdition::recording, K::toggleRecording, true },
        { QuorlinEdition::recording, HotkeyCommand::registeredAction(HotkeyActionID("recording.pause")), true },
        { QuorlinEdition::capture, K::toggleDraw, false },
        { QuorlinEdition::capture, K::captureScreenshotArea, true },
        { QuorlinEdition::lecture, HotkeyCommand::drawColor(0), true },
        { QuorlinEdition::lecture, K::captureScrollArea, false },
        { QuorlinEdition::capture, K::toggleSpotlight, false },
        // An action the application does not know needs no family.
        { QuorlinEdition::lecture, HotkeyCommand::registeredAction(HotkeyActionID("other.action")), true },
    };
    for (const auto edition : allCases<QuorlinEdition>()) {
        DispatcherHarness h(edition);
        EXPECT_TRUE(h.dispatcher.dispatch(K::exitMode)) << qPrintable(rawValue(edition)) << ": exitMode everywhere";
    }
    for (const Case& c : cases) {
        DispatcherHarness h(c.edition);
        EXPECT_EQ(h.dispatcher.dispatch(c.command), c.runs)
            << qPrintable(rawValue(c.edition)) << " " << qPrintable(c.command.dispatchIdentifier());
        EXPECT_EQ(h.ran.size(), c.runs ? 1 : 0);
    }
}

TEST(HotkeyDispatcher, TheEditionDecidesWhichActionsAreRegistered)
{
    BuildInformation::setOverride(QString::fromLatin1(BuildInformation::editionKey), QStringLiteral("recording"));
    HotkeyRegistry registry;
    BuiltInHotkeyActionID::registerBuiltInHotkeyActions(registry, currentQuorlinEdition());
    BuildInformation::resetOverrides();
    EXPECT_FALSE(registry.action(HotkeyActionID("capture.area")));
    EXPECT_FALSE(registry.action(HotkeyKeyCombo(21, HotkeyModifiers::option() | HotkeyModifiers::shift())));
    const auto toggle = registry.action(HotkeyActionID("recording.toggle"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->carbonFallbackID, 13u);
    EXPECT_EQ(toggle->defaultCombo, HotkeyKeyCombo(15, HotkeyModifiers::option() | HotkeyModifiers::shift()));
    EXPECT_TRUE(toggle->consumesEvent);

    // A registered action missing from the registry is not dispatched.
    int handled = 0;
    ScriptedHandler counting;
    counting.onRegistered = [&](const HotkeyActionID&) { ++handled; };
    HotkeyDispatcher dispatcher(QuorlinEdition::recording, registry, counting, [] { return 0.0; });
    EXPECT_FALSE(dispatcher.dispatchRegisteredHotkey(HotkeyActionID("capture.area")));
    EXPECT_TRUE(dispatcher.dispatchRegisteredHotkey(HotkeyActionID("recording.pause")));
    EXPECT_EQ(handled, 1);

    HotkeyRegistry combo;
    BuiltInHotkeyActionID::registerBuiltInHotkeyActions(combo, QuorlinEdition::combo);
    QList<quint32> ids;
    for (const HotkeyActionID& id : BuiltInHotkeyActionID::registeredActions())
        ids << combo.action(id)->carbonFallbackID.value_or(0);
    EXPECT_EQ(ids, (QList<quint32> { 10, 11, 12, 15, 13, 14 }));
}
