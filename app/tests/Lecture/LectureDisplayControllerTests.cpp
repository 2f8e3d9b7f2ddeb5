// The lecture displays as the launched controller keeps them: roles from the connected displays,
// the writes that must not re-enter, the backdrop state per display and the mirror's life.
#include <QuorlinApp/Controller/SettingsBindings.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropView.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Displays/LiveMirrorController.h>

#include "../Controller/LiveToolsHarness.h"

#include <gtest/gtest.h>

namespace {

// The harness's one real screen is display 7.
constexpr quint32 screenID = 7;
constexpr quint32 other = 8;
constexpr quint32 third = 9;

class LectureDisplays : public ::testing::Test {
protected:
    void SetUp() override
    {
        displays().hooks.displays = [this] { return connected; };
        displays().hooks.onlineDisplayIDs = [this] { return online; };
        displays().hooks.mainDisplayID = [this] { return mainID; };
        harness.delegate->settingsBindings().hooks.lectureDisplayRolesChanged = [this] { ++roleChangesFromBindings; };
    }

    LectureDisplayController& displays() { return harness.delegate->lectureDisplays(); }
    AppSettings& settings() { return harness.settings(); }
    LectureBackdropWindow* backdrop()
    {
        const auto list = displays().backdrops();
        return list.isEmpty() ? nullptr : list.first();
    }

    LiveToolsHarness harness;
    QList<DisplayRoleCandidate> connected { { screenID, false } };
    QList<quint32> online;
    quint32 mainID = screenID;
    int roleChangesFromBindings = 0;
};

class RecordingBackend : public LiveMirrorBackend {
public:
    bool startMirror(quint32 presenter, quint32 source) override
    {
        calls << QStringLiteral("start %1<-%2").arg(presenter).arg(source);
        return true;
    }
    bool stopMirror(quint32 presenter) override
    {
        calls << QStringLiteral("stop %1").arg(presenter);
        return true;
    }
    QStringList calls;
};

} // namespace

TEST_F(LectureDisplays, PresentationPair)
{
    struct Case {
        const char* name;
        QList<DisplayRoleCandidate> connected;
        QList<quint32> online;
        quint32 main;
        DisplayRolePair expected;
    };
    const Case cases[] = {
        { "built-in controls", { { other, false }, { screenID, true } }, {}, other, { other, screenID } },
        { "built-in listed first", { { screenID, true }, { other, false } }, {}, screenID, { other, screenID } },
        { "main display controls without a built-in one", { { other, false }, { screenID, false } }, {}, screenID,
            { other, screenID } },
        { "first screen without main", { { other, false }, { third, false } }, {}, 0, { third, other } },
        { "one screen with a mirroring online display", { { screenID, true } }, { screenID, other }, screenID,
            { other, screenID } },
        { "one screen alone", { { screenID, true } }, { screenID }, screenID, { screenID, screenID } },
        { "no screen", {}, {}, 0, { 0, 0 } },
    };
    for (const Case& c : cases) {
        connected = c.connected;
        online = c.online;
        mainID = c.main;
        EXPECT_EQ(displays().presentationModeDisplayPair(), c.expected) << c.name;
    }
}

TEST_F(LectureDisplays, ToolAndRecordingDisplaysFollowTheRoles)
{
    connected = { { screenID, true }, { other, false }, { third, false } };
    // Entering the presentation: the defaults win over whatever was stored.
    settings().setDrawingToolDisplayID(third);
    settings().setRecordingDisplayID(third);
    displays().resolveLectureDisplayRoles(true);
    EXPECT_EQ(settings().presenterDisplayID(), other);
    EXPECT_EQ(settings().controlDisplayID(), screenID);
    EXPECT_EQ(settings().drawingToolDisplayID(), screenID);
    EXPECT_EQ(settings().recordingDisplayID(), other);
    EXPECT_EQ(roleChangesFromBindings, 0) << "the controller's own writes do not re-enter it";

    // The general rule: a recording display that followed the presenter follows the new one.
    settings().setPresenterDisplayID(99);
    roleChangesFromBindings = 0;
    settings().setPresenterDisplayID(third);
    EXPECT_EQ(roleChangesFromBindings, 1);
    EXPECT_EQ(settings().presenterDisplayID(), third);
    EXPECT_EQ(settings().recordingDisplayID(), third);
    EXPECT_EQ(settings().drawingToolDisplayID(), screenID) << "a connected tool display stays";

    // One the user chose elsewhere stays.
    settings().setRecordingDisplayID(screenID);
    settings().setDrawingToolDisplayID(other);
    displays().resolveLectureDisplayRoles(false);
    EXPECT_EQ(settings().recordingDisplayID(), screenID);
    EXPECT_EQ(settings().drawingToolDisplayID(), other);

    // A display that went away hands its roles on.
    connected = { { screenID, true }, { other, false } };
    displays().resolveLectureDisplayRoles(false);
    EXPECT_EQ(settings().presenterDisplayID(), other);
    EXPECT_EQ(settings().controlDisplayID(), screenID);
}

TEST_F(LectureDisplays, SwapTwiceRestoresAndSwitchesTheOutputOff)
{
    connected = { { screenID, true }, { other, false } };
    displays().resolveLectureDisplayRoles(false);
    const quint32 presenter = settings().presenterDisplayID();
    const quint32 control = settings().controlDisplayID();
    ASSERT_NE(presenter, control);
    online = { screenID, other };

    roleChangesFromBindings = 0;
    settings().setLecturePresentationActive(true);
    displays().swapLectureDisplayRoles();
    EXPECT_EQ(settings().presenterDisplayID(), control);
    EXPECT_EQ(settings().controlDisplayID(), presenter);
    EXPECT_FALSE(settings().lecturePresentationActive());
    displays().swapLectureDisplayRoles();
    EXPECT_EQ(settings().presenterDisplayID(), presenter);
    EXPECT_EQ(settings().controlDisplayID(), control);
    EXPECT_EQ(roleChangesFromBindings, 0) << "swapping handles the change itself, once per swap";

    online = { screenID };
    displays().swapLectureDisplayRoles();
    EXPECT_EQ(settings().presenterDisplayID(), presenter) << "one online display: nothing to swap";
}

TEST_F(LectureDisplays, BackdropStatePerDisplay)
{
    ASSERT_NE(backdrop(), nullptr) << "the launch built one backdrop per screen";
    EXPECT_FALSE(backdrop()->isVisible());

    // Drawing on a board: shown with the theme at the backdrop level.
    settings().setLectureTheme(LectureTheme::blackboard);
    settings().setMode(OverlayMode::draw);
    harness.runDeferred();
    EXPECT_TRUE(backdrop()->isVisible());
    EXPECT_EQ(backdrop()->backdropView()->theme(), LectureTheme::blackboard);
    EXPECT_EQ(WindowStacker::shared().level(backdrop()), WindowLevel::lectureBackdrop);

    // The transparent theme orders the backdrop out; leaving the mode too.
    settings().setLectureTheme(LectureTheme::transparent);
    EXPECT_FALSE(backdrop()->isVisible());
    settings().setLectureTheme(LectureTheme::whiteboard);
    EXPECT_TRUE(backdrop()->isVisible());
    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    EXPECT_FALSE(backdrop()->isVisible());

    // Presenting with this screen as the audience display: the output, front, whatever the theme.
    connected = { { screenID, false }, { other, true } };
    displays().resolveLectureDisplayRoles(true);
    settings().setLectureTheme(LectureTheme::transparent);
    settings().setMode(OverlayMode::presentation);
    harness.runDeferred();
    EXPECT_EQ(settings().presenterDisplayID(), screenID);
    EXPECT_TRUE(backdrop()->isVisible());
    EXPECT_TRUE(backdrop()->isPresentationOutput());
    EXPECT_EQ(WindowStacker::shared().level(backdrop()), WindowLevel::audienceOutput);
    EXPECT_TRUE(backdrop()->backdropView()->showsStandby());

    // This screen as the control display: a transparent non-output backdrop stays out.
    displays().setLectureDisplayRoles(other, screenID);
    displays().applyLectureBackdropState(true);
    EXPECT_FALSE(backdrop()->isVisible());
    EXPECT_FALSE(backdrop()->isPresentationOutput());
    EXPECT_EQ(WindowStacker::shared().level(backdrop()), WindowLevel::lectureBackdrop);

    // Leaving the presentation takes the output away.
    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    EXPECT_FALSE(backdrop()->isPresentationOutput());
}

TEST_F(LectureDisplays, MirrorFollowsPresentationOutputAndTheme)
{
    auto backend = std::make_shared<RecordingBackend>();
    LectureDisplayController controller(settings(), harness.delegate->windowSet(), harness.modes(),
        harness.delegate->pointerBroadcaster(), harness.delegate->permissionFlows(),
        harness.delegate->recordingCommands(), harness.delegate->drawingToolDisplay(),
        harness.delegate->drawingChrome(), backend);
    controller.hooks.displays = [this] { return connected; };

    connected = { { screenID, false }, { other, true } };
    displays().resolveLectureDisplayRoles(true);
    settings().setLectureTheme(LectureTheme::transparent);
    settings().setMode(OverlayMode::presentation);
    harness.runDeferred();
    controller.applyLiveMirrorState(OverlayMode::presentation);
    EXPECT_TRUE(backend->calls.isEmpty()) << "not presenting yet";

    settings().setLecturePresentationActive(true);
    controller.applyLiveMirrorState(OverlayMode::presentation);
    controller.applyLiveMirrorState(OverlayMode::presentation);
    ASSERT_NE(controller.liveMirror(), nullptr);
    EXPECT_TRUE(controller.liveMirror()->isActive());
    EXPECT_EQ(backend->calls, QStringList({ QStringLiteral("start 7<-8") })) << "an unchanged pair keeps its mirror";

    // A slide or board for the audience needs no mirror; leaving the presentation ends it.
    settings().setLectureTheme(LectureTheme::slideDeck);
    controller.applyLiveMirrorState(OverlayMode::presentation);
    EXPECT_EQ(controller.liveMirror(), nullptr);
    settings().setLectureTheme(LectureTheme::transparent);
    controller.applyLiveMirrorState(OverlayMode::presentation);
    controller.applyLiveMirrorState(OverlayMode::draw);
    EXPECT_EQ(backend->calls,
        QStringList({ QStringLiteral("start 7<-8"), QStringLiteral("stop 7"), QStringLiteral("start 7<-8"),
            QStringLiteral("stop 7") }));
    EXPECT_EQ(controller.liveMirror(), nullptr);
}

TEST_F(LectureDisplays, PointerEffectsOnlyWhilePresenting)
{
    EXPECT_FALSE(displays().togglePresentationPointerEffect(PresentationPointerEffect::spotlight));
    connected = { { screenID, false }, { other, true } };
    settings().setMode(OverlayMode::presentation);
    harness.runDeferred();
    EXPECT_TRUE(displays().togglePresentationPointerEffect(PresentationPointerEffect::spotlight));
    EXPECT_EQ(settings().presentationPointerEffect(), PresentationPointerEffect::spotlight);
    EXPECT_TRUE(displays().togglePresentationPointerEffect(PresentationPointerEffect::zoom));
    EXPECT_EQ(settings().presentationPointerEffect(), PresentationPointerEffect::zoom);
    EXPECT_TRUE(displays().togglePresentationPointerEffect(PresentationPointerEffect::zoom));
    EXPECT_EQ(settings().presentationPointerEffect(), PresentationPointerEffect::none);

    harness.screenCaptureAllowed = false;
    EXPECT_TRUE(displays().togglePresentationPointerEffect(PresentationPointerEffect::zoom));
    EXPECT_EQ(settings().presentationPointerEffect(), PresentationPointerEffect::none) << "no access: no magnifier";

    displays().togglePresentationPointerEffect(PresentationPointerEffect::spotlight);
    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    EXPECT_EQ(settings().presentationPointerEffect(), PresentationPointerEffect::none);
}
