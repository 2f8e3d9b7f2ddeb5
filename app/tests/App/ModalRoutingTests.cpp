#include <QuorlinApp/App/ModalRouting.h>

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

struct ModalFixture {
    int began = 0;
    int ended = 0;
    ModalRouting routing{ModalRouting::Callbacks{[this] { ++began; }, [this] { ++ended; }}};
};

// A floating tool window of ours, as the panels, bars and pins are made (the windows the window
// manager frames are the ones the user works in, which rank by the lesson surfaces).
class ToolWindow : public QWidget {
public:
    ToolWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        resize(80, 60);
    }
};

class RecordingState : public RecordingHUDStateProviding {
public:
    std::optional<QDateTime> recordingStartDate() const override { return QDateTime::currentDateTime(); }
    bool isRecordingPaused() const override { return false; }
    bool recordingSessionIsRecording() override { return true; }
    QList<RecordingHUDTimelineEvent> recordingHUDTimelineEvents() override { return {}; }
};

}  // namespace

TEST(ModalRouting, AlertRisesAboveFloatingWindowsWhichGetTheirLevelsBack)
{
    ModalFixture fixture;
    fixture.routing.configureQuorlinModalRouting();
    WindowStacker& stacker = WindowStacker::shared();

    ToolWindow panel;
    ToolWindow toolbar;
    QWidget ordinary;
    ToolWindow hidden;
    stacker.setLevel(&panel, WindowLevel::capturePanel);
    stacker.setLevel(&toolbar, WindowLevel::drawingToolPalette);
    stacker.setLevel(&hidden, WindowLevel::capturePanel);
    panel.show();
    toolbar.show();
    ordinary.show();

    QMessageBox alert;
    alert.setText(QStringLiteral("Something to read"));
    int panelLevelDuring = -1;
    int toolbarLevelDuring = -1;
    int alertLevelDuring = -1;
    int hiddenLevelDuring = -1;
    QTimer::singleShot(0, &alert, [&] {
        panelLevelDuring = stacker.level(&panel);
        toolbarLevelDuring = stacker.level(&toolbar);
        hiddenLevelDuring = stacker.level(&hidden);
        alertLevelDuring = stacker.level(&alert);
        alert.done(QMessageBox::Ok);
    });
    QuorlinModalRouter::exec(alert);

    EXPECT_EQ(panelLevelDuring, WindowLevel::normal);
    EXPECT_EQ(toolbarLevelDuring, WindowLevel::normal);
    EXPECT_EQ(hiddenLevelDuring, WindowLevel::capturePanel) << "an invisible window is never lowered";
    EXPECT_EQ(alertLevelDuring, WindowLevel::quorlinDialogWindow);
    EXPECT_EQ(stacker.level(&panel), WindowLevel::capturePanel);
    EXPECT_EQ(stacker.level(&toolbar), WindowLevel::drawingToolPalette);
    EXPECT_EQ(stacker.level(&ordinary), WindowLevel::normal);
    EXPECT_EQ(fixture.began, 1);
    EXPECT_EQ(fixture.ended, 1);

    QuorlinModalRouter::setRunAlert({});
    QuorlinModalRouter::setRunPanel({});
    QuorlinModalRouter::setBeginPanel({});
    QuorlinModalRouter::setBeginSheetPanel({});
}

TEST(ModalRouting, RestoreSkipsWindowsThatWentAway)
{
    ModalFixture fixture;
    WindowStacker& stacker = WindowStacker::shared();
    auto* transient = new ToolWindow;
    ToolWindow panel;
    stacker.setLevel(transient, WindowLevel::quorlinResultWindow);
    stacker.setLevel(&panel, WindowLevel::capturePanel);
    transient->show();
    panel.show();
    const ModalRouting::RestoreClosure restore = fixture.routing.beginFrontmostModalState(nullptr);
    EXPECT_EQ(stacker.level(&panel), WindowLevel::normal);
    delete transient;
    restore();
    EXPECT_EQ(stacker.level(&panel), WindowLevel::capturePanel);
    EXPECT_EQ(fixture.ended, 1);
}

TEST(ModalRouting, ConverterPassthroughOnlyForOfficeAndKeynoteDecks)
{
    struct Case {
        const char* path;
        bool lowers;
    } cases[] = {{"/tmp/a.pdf", false}, {"/tmp/a.mp4", false}, {"/tmp/Lecture.PPTX", true}, {"/tmp/b.key", true},
                 {"/tmp/c.ppt", true}};
    WindowStacker& stacker = WindowStacker::shared();
    for (const Case& c : cases) {
        ModalFixture fixture;
        ToolWindow panel;
        stacker.setLevel(&panel, WindowLevel::capturePanel);
        panel.show();
        const ModalRouting::RestoreClosure restore =
            fixture.routing.beginExternalSlideConverterDialogPassthrough(QString::fromLatin1(c.path));
        EXPECT_EQ(stacker.level(&panel), c.lowers ? WindowLevel::normal : WindowLevel::capturePanel) << c.path;
        restore();
        EXPECT_EQ(stacker.level(&panel), WindowLevel::capturePanel) << c.path;
        EXPECT_EQ(fixture.began, c.lowers ? 1 : 0) << c.path;
        EXPECT_EQ(fixture.ended, c.lowers ? 1 : 0) << c.path;
    }
}

// While an alert of ours waits for its answer, the tool windows beside it keep working: a click on
// the recording HUD's pause button, delivered as the window system delivers it, pauses. A dialog
// that blocks the whole application would swallow that click (checked too, so that the click
// path is known to respect modality).
TEST(ModalRouting, TheRecordingHudTakesClicksWhileAnAlertOfOursIsOpen)
{
    ModalFixture fixture;
    fixture.routing.configureQuorlinModalRouting();
    RecordingState state;
    int toggles = 0;
    RecordingHUDWindow hud(state, [&] { ++toggles; });
    hud.positionAtTopRight(QRect(0, 0, 1920, 1080));
    hud.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud, QuorlinTest::loadedMachineCeilingMs));
    const auto clickPause
        = [&] { QTest::mouseClick(hud.windowHandle(), Qt::LeftButton, {}, hud.pauseButtonRect().center()); };

    struct Case {
        const char* name;
        bool ours;
        int toggles;
    } cases[] = {
        { "an alert of ours", true, 1 },
        { "an application-modal dialog", false, 0 },
        { "an alert of ours again", true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toggles = 0;
        QMessageBox alert;
        alert.setText(QStringLiteral("The microphone is not available."));
        bool wasShown = false;
        QTimer::singleShot(0, &alert, [&] {
            wasShown = alert.isVisible();
            clickPause();
            alert.done(QMessageBox::Ok);
        });
        if (c.ours) {
            QuorlinModalRouter::exec(alert);
        } else {
            alert.setWindowModality(Qt::ApplicationModal);
            alert.exec();
        }
        EXPECT_TRUE(wasShown);
        EXPECT_EQ(toggles, c.toggles);
    }
    // With no alert up the HUD takes its click as always.
    toggles = 0;
    clickPause();
    EXPECT_EQ(toggles, 1);

    QuorlinModalRouter::setRunAlert({});
    QuorlinModalRouter::setRunPanel({});
    QuorlinModalRouter::setBeginPanel({});
    QuorlinModalRouter::setBeginSheetPanel({});
}
