// The controller's side of presentation mode in a launched application: building, reusing and
// taking down the stage and its panels, the audience output, minimized tools, starting from the
// capture panel with one or two displays, the page keys, and the page overview.
#include <QuorlinApp/Controller/EscapeHandler.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeAnchorStore.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayView.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include "../Controller/LiveToolsHarness.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using Slot = PresentationChromeSlot;

class Presentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.json")));
        PresentationChromeAnchorStore::setDefaultsForTesting(store.get());
        displays().hooks.onlineDisplayIDs = [this] { return online; };
        presentation().hooks.showToast = [this](const QString& text) { toasts << text; };
        presentation().hooks.showAnnouncement = [this](const QString& text, double seconds) {
            announcements << text;
            announcementSeconds = seconds;
        };
    }
    void TearDown() override
    {
        settings().setMode(OverlayMode::none);
        harness.runDeferred();
        PresentationChromeAnchorStore::setDefaultsForTesting(nullptr);
    }

    PresentationController& presentation() { return harness.delegate->presentation(); }
    LectureDisplayController& displays() { return harness.delegate->lectureDisplays(); }
    AppSettings& settings() { return harness.settings(); }
    void present()
    {
        settings().setMode(OverlayMode::presentation);
        harness.runDeferred();
    }
    QList<Slot> shownSlots()
    {
        QList<Slot> shown;
        for (Slot slot : PresentationChromeSlots::allCases()) {
            if (PresentationChromeWindow* window = presentation().chromeWindow(slot); window && window->isVisible())
                shown << slot;
        }
        return shown;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;
    LiveToolsHarness harness;
    QList<quint32> online { 7, 8 };
    QStringList toasts;
    QStringList announcements;
    double announcementSeconds = 0;
};

} // namespace

TEST_F(Presentation, StageIsReusedAndFollowsTheDisplayCount)
{
    present();
    QPointer<PresentationModeWindow> stage = presentation().presentationModeWindow();
    ASSERT_TRUE(stage);
    EXPECT_FALSE(stage->isCompactSlideShow());
    EXPECT_TRUE(stage->isVisible());
    EXPECT_EQ(presentation().chromeWindows().size(), 4);
    EXPECT_EQ(shownSlots(), (QList<Slot> { Slot::toolCapsule, Slot::rightCapsule, Slot::bottomBar }))
        << "the strip is built hidden";
    QPointer<PresentationChromeWindow> right = presentation().chromeWindow(Slot::rightCapsule);

    harness.modes().applyMode(OverlayMode::presentation);
    EXPECT_EQ(presentation().presentationModeWindow(), stage.data()) << "a second apply keeps the same stage";
    EXPECT_EQ(presentation().chromeWindow(Slot::rightCapsule), right.data());

    // The second display goes away: the compact show, no panels.
    online = { 7 };
    harness.modes().applyMode(OverlayMode::presentation);
    PresentationModeWindow* compact = presentation().presentationModeWindow();
    ASSERT_NE(compact, nullptr);
    EXPECT_NE(compact, stage.data());
    EXPECT_TRUE(compact->isCompactSlideShow());
    EXPECT_TRUE(presentation().chromeWindows().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stage) << "the old stage is closed";
    EXPECT_FALSE(right);

    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    EXPECT_EQ(presentation().presentationModeWindow(), nullptr);
}

TEST_F(Presentation, MinimizedToolsShowOnlyTheRightCapsule)
{
    settings().setMode(OverlayMode::presentation);
    settings().setLectureToolsMinimized(true);
    harness.modes().applyMode(OverlayMode::presentation);
    EXPECT_EQ(presentation().chromeWindows().size(), 4);
    EXPECT_EQ(shownSlots(), QList<Slot> { Slot::rightCapsule });
    presentation().toggleLectureToolsMinimized();
    EXPECT_FALSE(settings().lectureToolsMinimized());
    EXPECT_EQ(shownSlots(), (QList<Slot> { Slot::toolCapsule, Slot::rightCapsule, Slot::bottomBar }));
    presentation().toggleLectureToolsMinimized();
    EXPECT_EQ(toasts, QStringList({ "All tools restored", "All tools minimized" }));

    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    toasts.clear();
    presentation().toggleLectureToolsMinimized();
    EXPECT_TRUE(toasts.isEmpty()) << "nothing to minimize outside drawing and presenting";
}

TEST_F(Presentation, LeavingForDrawingKeepsTheBackdrops)
{
    settings().setLectureTheme(LectureTheme::blackboard);
    present();
    ASSERT_FALSE(displays().backdrops().isEmpty());
    LectureBackdropWindow* backdrop = displays().backdrops().first();
    EXPECT_TRUE(backdrop->isVisible());
    settings().setMode(OverlayMode::draw);
    harness.runDeferred();
    EXPECT_EQ(presentation().presentationModeWindow(), nullptr);
    EXPECT_TRUE(backdrop->isVisible());
    present();
    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_FALSE(settings().mousePassThroughEnabled());
    EXPECT_EQ(settings().presentationPointerEffect(), PresentationPointerEffect::none);
}

TEST_F(Presentation, AudienceOutputNeedsTwoRoles)
{
    present();
    displays().setLectureDisplayRoles(7, 7);
    presentation().togglePresentationOutput();
    EXPECT_FALSE(settings().lecturePresentationActive());
    EXPECT_EQ(toasts, QStringList { "A separate presentation display is required." });

    displays().setLectureDisplayRoles(8, 7);
    settings().setLectureTheme(LectureTheme::blackboard);
    presentation().togglePresentationOutput();
    EXPECT_TRUE(settings().lecturePresentationActive());
    EXPECT_EQ(settings().lectureTheme(), LectureTheme::transparent);
    presentation().togglePresentationOutput();
    EXPECT_FALSE(settings().lecturePresentationActive());
}

TEST_F(Presentation, StartingFromThePanel)
{
    // One display: lesson production and the announcement, on the next turn.
    online = { 7 };
    presentation().toggleLecturePresentationFromPanel();
    EXPECT_EQ(settings().mode(), OverlayMode::draw);
    EXPECT_TRUE(announcements.isEmpty());
    harness.runDeferred();
    ASSERT_EQ(announcements.size(), 1);
    EXPECT_TRUE(announcements.first().startsWith(QStringLiteral("Presentation mode needs a second display!\n")));
    EXPECT_EQ(announcementSeconds, 4.5);
    settings().setMode(OverlayMode::none);
    harness.runDeferred();

    // Two displays: every saved panel place of the connected displays is forgotten.
    online = { 7, 8 };
    presentation().hooks.connectedDisplayIDs = [] { return QList<quint32> { 7, 8 }; };
    PresentationChromeAnchorStore::saveOrigin(QPointF(500, 500), Slot::rightCapsule, 7);
    PresentationChromeAnchorStore::saveToolCapsuleAnchor(QPointF(500, 500), 8);
    PresentationChromeAnchorStore::saveToolCapsuleAnchor(QPointF(500, 500), 9);
    settings().setDrawTool(DrawingTool::select);
    presentation().toggleLecturePresentationFromPanel();
    harness.runDeferred();
    EXPECT_EQ(settings().mode(), OverlayMode::presentation);
    EXPECT_EQ(settings().drawTool(), DrawingTool::brush);
    EXPECT_FALSE(PresentationChromeAnchorStore::savedOrigin(Slot::rightCapsule, 7));
    EXPECT_FALSE(PresentationChromeAnchorStore::savedToolCapsuleAnchor(8));
    EXPECT_TRUE(PresentationChromeAnchorStore::savedToolCapsuleAnchor(9)) << "a display not connected keeps its";
    ASSERT_NE(presentation().presentationModeWindow(), nullptr);

    // The same command stops it.
    presentation().toggleLecturePresentationFromPanel();
    harness.runDeferred();
    EXPECT_EQ(settings().mode(), OverlayMode::none);
    EXPECT_EQ(presentation().presentationModeWindow(), nullptr);
}

TEST_F(Presentation, PageKeysAndLessonProduction)
{
    settings().setLectureTheme(LectureTheme::slideDeck);
    settings().slideDeckLoader()->setPageCount(3);
    settings().setBlackboardPageIndex(0);
    presentation().gotoPrevPage();
    EXPECT_EQ(settings().blackboardPageIndex(), 0);
    for (int i = 0; i < 4; ++i)
        presentation().gotoNextPage();
    EXPECT_EQ(settings().blackboardPageIndex(), 2) << "a deck stops at its last page";

    settings().setLectureTheme(LectureTheme::blackboard);
    settings().setBlackboardPageCount(3);
    presentation().gotoNextPage();
    EXPECT_EQ(settings().blackboardPageCount(), 4);
    EXPECT_EQ(settings().blackboardPageIndex(), 3);

    presentation().toggleLectureHeroMode();
    harness.runDeferred();
    EXPECT_EQ(settings().mode(), OverlayMode::draw);
    presentation().toggleLectureHeroMode();
    harness.runDeferred();
    EXPECT_EQ(settings().mode(), OverlayMode::draw) << "the command never leaves drawing";
    EXPECT_EQ(toasts.last(), QStringLiteral("Lesson tools stay visible"));
}

TEST_F(Presentation, ScreenControlPollRunsOnlyWhileNeeded)
{
    present();
    EXPECT_FALSE(presentation().isMouseModePolling());
    settings().setMousePassThroughEnabled(true);
    harness.runDeferred();
    EXPECT_TRUE(presentation().isMouseModePolling());
    settings().setMousePassThroughEnabled(false);
    harness.runDeferred();
    EXPECT_FALSE(presentation().isMouseModePolling());
}

TEST_F(Presentation, PageOverviewPicksClosesAndOnlyRunsInDrawingMode)
{
    settings().setLectureTheme(LectureTheme::blackboard);
    settings().setBlackboardPageCount(3);
    settings().setBlackboardPageIndex(0);
    // Outside drawing mode the toggle does nothing.
    presentation().toggleThumbnailOverlayFromToolbar();
    EXPECT_EQ(presentation().thumbnailOverlayWindow(), nullptr);

    settings().setMode(OverlayMode::draw);
    harness.runDeferred();
    for (int round = 0; round < 2; ++round) {
        presentation().toggleThumbnailOverlayFromToolbar();
        QPointer<ThumbnailOverlayWindow> overview = presentation().thumbnailOverlayWindow();
        ASSERT_TRUE(overview) << round;
        EXPECT_TRUE(overview->isVisible());
        EXPECT_TRUE(settings().blackboardOverlayOpen());
        // A pick makes the page current and orders the overview out.
        overview->view()->cardArea()->onCardClicked(2);
        EXPECT_EQ(settings().blackboardPageIndex(), 2);
        EXPECT_FALSE(settings().blackboardOverlayOpen());
        EXPECT_FALSE(overview->isVisible());

        // Opened again it is a new window; Escape closes it before it leaves the mode.
        presentation().toggleThumbnailOverlayFromToolbar();
        ASSERT_TRUE(presentation().thumbnailOverlayWindow());
        EXPECT_NE(presentation().thumbnailOverlayWindow(), overview.data());
        overview = presentation().thumbnailOverlayWindow();
        EXPECT_TRUE(harness.delegate->escapeHandler().exitCurrentModeFromEscape());
        EXPECT_FALSE(settings().blackboardOverlayOpen());
        EXPECT_FALSE(overview->isVisible());
        EXPECT_EQ(settings().mode(), OverlayMode::draw) << "the first Escape only closes the overview";

        // The add card adds a page and picks it; the toggle closes an open overview.
        presentation().toggleThumbnailOverlayFromToolbar();
        presentation().thumbnailOverlayWindow()->view()->addPage();
        EXPECT_EQ(settings().blackboardPageCount(), 4 + round);
        EXPECT_EQ(settings().blackboardPageIndex(), 3 + round);
        presentation().toggleThumbnailOverlayFromToolbar();
        ASSERT_TRUE(settings().blackboardOverlayOpen());
        presentation().toggleThumbnailOverlayFromToolbar();
        EXPECT_FALSE(settings().blackboardOverlayOpen());
        EXPECT_FALSE(presentation().thumbnailOverlayWindow()->isVisible());
    }
    // Leaving drawing mode orders an open overview out.
    presentation().toggleThumbnailOverlayFromToolbar();
    settings().setMode(OverlayMode::none);
    harness.runDeferred();
    EXPECT_FALSE(settings().blackboardOverlayOpen());
    EXPECT_FALSE(presentation().thumbnailOverlayWindow()->isVisible());
}
