#include <QuorlinApp/App/ModalRouting.h>

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

struct ModalFixture {
    int began = 0;
    int ended = 0;
    ModalRouting routing{ModalRouting::Callbacks{[this] { ++began; }, [this] { ++ended; }}};
};

}  // namespace

TEST(ModalRouting, AlertRisesAboveFloatingWindowsWhichGetTheirLevelsBack)
{
    ModalFixture fixture;
    fixture.routing.configureQuorlinModalRouting();
    WindowStacker& stacker = WindowStacker::shared();

    QWidget panel;
    QWidget toolbar;
    QWidget ordinary;
    QWidget hidden;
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
    auto* transient = new QWidget;
    QWidget panel;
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
        QWidget panel;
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
