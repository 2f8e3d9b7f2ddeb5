#include "SettingsHarness.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinLectureKit/Memos/SessionMemoStore.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include <gtest/gtest.h>

TEST(AppSettingsLiveState, ADeckPageCountSetsThePageCountAndPullsThePageBack)
{
    struct Case {
        int index, deckPages;
        int expectedCount, expectedIndex;
    };
    const Case cases[] = {
        { 3, 0, 1, 0 },
        { 1, 1, 1, 0 },
        { 7, 5, 5, 4 },
        { 2, 5, 5, 2 },
        { 0, 12, 12, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << ", deck pages " << c.deckPages);
        SettingsHarness harness;
        const auto settings = harness.make();
        settings->setBlackboardPageCount(9);
        settings->setBlackboardPageIndex(c.index);
        settings->slideDeckLoader()->setPageCount(c.deckPages);
        EXPECT_EQ(settings->blackboardPageCount(), c.expectedCount);
        EXPECT_EQ(settings->blackboardPageIndex(), c.expectedIndex);
    }
}

TEST(AppSettingsLiveState, DeckAndMemoChangesAreAnnouncedAndTheMemosFollowTheDeck)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    int announcements = 0;
    QObject::connect(settings.get(), &AppSettings::objectWillChange, [&] { ++announcements; });

    const QUrl deck = QUrl::fromLocalFile(QStringLiteral("/tmp/deck.pdf"));
    settings->slideDeckLoader()->setSourceURL(deck);
    EXPECT_EQ(settings->sessionMemoStore()->boundDeck(), deck);
    // The loader's change, then the memo store's rebinding.
    EXPECT_EQ(announcements, 2);

    settings->slideDeckLoader()->setSourceURL(std::nullopt);
    EXPECT_FALSE(settings->sessionMemoStore()->boundDeck());
}

TEST(AppSettingsLiveState, ThemeStepsAreSpacedByTheMinimumInterval)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    EXPECT_TRUE(settings->advanceLectureTheme(0.12));
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::blackboard);

    harness.uptime += 0.05;
    EXPECT_FALSE(settings->advanceLectureTheme(0.12));
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::blackboard);
    // The refused call did not restart the interval.
    harness.uptime += 0.08;
    EXPECT_TRUE(settings->advanceLectureTheme(0.12));
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::whiteboard);

    // Without a deck the whiteboard goes back to transparent; with a minimum of 0 every call steps.
    EXPECT_TRUE(settings->advanceLectureTheme(0));
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::transparent);
}

TEST(AppSettingsLiveState, TheSlideDeckThemeNeedsADeckWithPages)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->slideDeckLoader()->setPageCount(3);
    settings->setLectureTheme(LectureTheme::whiteboard);
    EXPECT_TRUE(settings->advanceLectureTheme(0));
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::slideDeck);
    EXPECT_TRUE(settings->isSlideDeckTheme());
    EXPECT_TRUE(settings->advanceLectureTheme(0));
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::transparent);
    EXPECT_FALSE(settings->isSlideDeckTheme());
}

TEST(AppSettingsLiveState, StandbyTextsResetToTheCurrentLanguageAndTemplatesIgnoreSizes)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setPresentationStandbyTitle(QStringLiteral("Gone for lunch"));
    settings->setPresentationStandbyFooter(QString());
    settings->setPresentationStandbyTitleSize(90.0);

    settings->resetPresentationStandbyText();
    EXPECT_EQ(settings->presentationStandbyTitle(), PresentationStandbyDefaults::title());
    EXPECT_EQ(settings->presentationStandbyMessage(), PresentationStandbyDefaults::message());
    EXPECT_EQ(settings->presentationStandbyFooter(), QStringLiteral("Quorlin"));
    EXPECT_DOUBLE_EQ(settings->presentationStandbyTitleSize(), 34.0);
    EXPECT_DOUBLE_EQ(harness.standard().value(QStringLiteral("presentationStandbyMessageSize")).toDouble(), 16.0);

    const QList<PresentationStandbyTemplate> templates = PresentationStandbyDefaults::templates();
    EXPECT_TRUE(settings->isPresentationStandbyTemplateActive(templates.at(0)));
    settings->applyPresentationStandbyTemplate(templates.at(1));
    settings->setPresentationStandbyMessageSize(55.0);
    EXPECT_TRUE(settings->isPresentationStandbyTemplateActive(templates.at(1)));
    EXPECT_FALSE(settings->isPresentationStandbyTemplateActive(templates.at(0)));
    EXPECT_EQ(harness.standard().value(QStringLiteral("presentationStandbyFooter")).toString(), templates.at(1).footer);
}

TEST(AppSettingsLiveState, DisplayRolesAndTheEffectiveLineStyle)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setPresenterDisplayID(5);
    settings->setControlDisplayID(6);
    EXPECT_EQ(settings->lectureDisplayRole(5), LectureDisplayRole::presenter);
    EXPECT_EQ(settings->lectureDisplayRole(6), LectureDisplayRole::control);
    EXPECT_FALSE(settings->lectureDisplayRole(7));
    settings->setControlDisplayID(5);
    EXPECT_EQ(settings->lectureDisplayRole(5), LectureDisplayRole::presenter);

    settings->setDrawLineStyle(DrawLineStyle::dashed);
    settings->setPresentationLineStyle(DrawLineStyle::dotted);
    EXPECT_EQ(settings->effectiveLineStyle(), DrawLineStyle::dashed);
    settings->setMode(OverlayMode::presentation);
    EXPECT_EQ(settings->effectiveLineStyle(), DrawLineStyle::dotted);
}
