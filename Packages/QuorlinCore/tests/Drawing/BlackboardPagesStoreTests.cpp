#include "Drawing/DrawingTestSupport.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Counts every announcement of a store; checks that the store-level announcement comes first.
struct Announcements {
    explicit Announcements(BlackboardPagesStore& store)
        : willChange(&store, &BlackboardPagesStore::willChange)
        , pages(&store, &BlackboardPagesStore::pagesChanged)
        , liveItem(&store, &BlackboardPagesStore::liveItemChanged)
        , polygonPoints(&store, &BlackboardPagesStore::livePolygonPointsChanged)
        , hoverPoint(&store, &BlackboardPagesStore::livePolygonHoverPointChanged)
    {
    }
    void clear()
    {
        for (QSignalSpy* spy : { &willChange, &pages, &liveItem, &polygonPoints, &hoverPoint })
            spy->clear();
    }
    QSignalSpy willChange, pages, liveItem, polygonPoints, hoverPoint;
};

BlackboardPageState pageWith(int itemCount)
{
    BlackboardPageState page;
    for (int i = 0; i < itemCount; ++i)
        page.items.append(TestItem { DrawShape::line({ 0, 0 }, { 1, 1 }) }.make());
    page.redoStack.append(TestItem { DrawShape::brush({}) }.make());
    return page;
}

} // namespace

TEST(BlackboardPagesStore, StartsWithOneEmptyPageAndNeverCreatesPagesOnRead)
{
    BlackboardPagesStore store;
    EXPECT_EQ(store.pageCount(), 1);
    EXPECT_TRUE(store.snapshot(0).isEmpty());
    EXPECT_TRUE(store.snapshot(5).isEmpty());
    EXPECT_TRUE(store.snapshot(-1).isEmpty());
    EXPECT_EQ(store.pageCount(), 1);
    EXPECT_FALSE(store.liveItem().has_value());
    EXPECT_TRUE(store.livePolygonPoints().isEmpty());
    EXPECT_FALSE(store.livePolygonHoverPoint().has_value());
}

TEST(BlackboardPagesStore, PageOperationsAnnounceOnceAndKeepAtLeastOnePage)
{
    BlackboardPagesStore store;
    Announcements heard(store);
    int pagesWhenWarned = -1;
    QObject::connect(&store, &BlackboardPagesStore::willChange, [&] { pagesWhenWarned = store.pageCount(); });

    store.ensurePageExists(3);
    EXPECT_EQ(store.pageCount(), 4);
    EXPECT_EQ(heard.willChange.count(), 1);
    EXPECT_EQ(heard.pages.count(), 1);
    EXPECT_EQ(pagesWhenWarned, 1); // warned before the change

    heard.clear();
    store.ensurePageExists(2);
    store.ensurePageExists(-1);
    store.replacePage(-1, pageWith(1));
    store.removePage(7);
    store.removePage(-1);
    EXPECT_EQ(heard.willChange.count(), 0);
    EXPECT_EQ(store.pageCount(), 4);

    // Writing past the end appends the pages before it in the same single announcement.
    const BlackboardPageState page = pageWith(2);
    store.replacePage(6, page);
    EXPECT_EQ(store.pageCount(), 7);
    EXPECT_EQ(heard.willChange.count(), 1);
    EXPECT_EQ(heard.pages.count(), 1);
    EXPECT_TRUE(store.snapshot(5).isEmpty());
    ASSERT_EQ(store.snapshot(6).items.size(), 2);
    EXPECT_EQ(store.snapshot(6).items.at(1).id(), page.items.at(1).id());
    EXPECT_EQ(store.snapshot(6).redoStack.at(0).id(), page.redoStack.at(0).id());

    heard.clear();
    store.clearPage(6);
    EXPECT_TRUE(store.snapshot(6).isEmpty());
    EXPECT_EQ(heard.pages.count(), 1);

    // Removing moves later pages down and ends the drafts.
    store.replacePage(2, page);
    store.setLiveItem(page.items.first());
    heard.clear();
    store.removePage(1);
    EXPECT_EQ(store.pageCount(), 6);
    EXPECT_EQ(store.snapshot(1).items.size(), 2);
    EXPECT_FALSE(store.liveItem().has_value());
    EXPECT_EQ(heard.willChange.count(), 1);
    EXPECT_EQ(heard.pages.count(), 1);
    EXPECT_EQ(heard.liveItem.count(), 1);

    // The last page is never removed.
    BlackboardPagesStore single;
    Announcements singleHeard(single);
    single.removePage(0);
    EXPECT_EQ(single.pageCount(), 1);
    EXPECT_EQ(singleHeard.willChange.count(), 0);
}

TEST(BlackboardPagesStore, ResetLeavesOneEmptyPageAndNoDrafts)
{
    BlackboardPagesStore store;
    store.replacePage(3, pageWith(3));
    store.setLiveItem(TestItem { DrawShape::brush({ { 0.1, 0.1 } }) }.make());
    store.setLivePolygon({ { 0.1, 0.1 }, { 0.2, 0.3 } }, QPointF(0.5, 0.5));
    Announcements heard(store);

    store.resetAllPages();
    EXPECT_EQ(store.pageCount(), 1);
    EXPECT_TRUE(store.snapshot(0).isEmpty());
    EXPECT_FALSE(store.liveItem().has_value());
    EXPECT_TRUE(store.livePolygonPoints().isEmpty());
    EXPECT_FALSE(store.livePolygonHoverPoint().has_value());
    EXPECT_EQ(heard.willChange.count(), 1);
    EXPECT_EQ(heard.pages.count(), 1);
    EXPECT_EQ(heard.hoverPoint.count(), 1);
}

TEST(BlackboardPagesStore, DraftsAnnounceEvenWhenUnchanged)
{
    BlackboardPagesStore store;
    Announcements heard(store);

    store.setLivePolygon({}, std::nullopt);
    EXPECT_EQ(heard.willChange.count(), 1);
    EXPECT_EQ(heard.polygonPoints.count(), 1);
    EXPECT_EQ(heard.hoverPoint.count(), 1);

    store.setLivePolygon({ { 0.2, 0.2 } }, QPointF(0.3, 0.3));
    EXPECT_EQ(store.livePolygonPoints(), (QList<QPointF> { { 0.2, 0.2 } }));
    EXPECT_EQ(store.livePolygonHoverPoint(), QPointF(0.3, 0.3));

    heard.clear();
    store.clearLiveDrafts();
    store.clearLiveDrafts();
    EXPECT_EQ(heard.willChange.count(), 2);
    EXPECT_EQ(heard.liveItem.count(), 2);
    EXPECT_EQ(heard.polygonPoints.count(), 2);
    EXPECT_TRUE(store.livePolygonPoints().isEmpty());

    heard.clear();
    store.announceVisualChange();
    EXPECT_EQ(heard.willChange.count(), 1);
    EXPECT_EQ(heard.pages.count() + heard.liveItem.count(), 0);
}
