#include <QuorlinLectureKit/Replay/SessionActivityAnalyzer.h>
#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using K = SessionEvent::Kind;

SerializedDrawnItem ink(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0 };
    item.shape.to = { x, 1 };
    item.color = SerializedColor(0, 0, 1, 1);
    item.lineWidth = 2;
    return item;
}

TEST(SessionReplayComposer, RebuildsEachMomentFromTheEventsAtOrBeforeIt)
{
    const QList<SessionTimedEvent> events {
        { 0.0, SessionEvent::pageCleared(4) },
        { 1.0, SessionEvent::drawingAdded(0, ink(0.1)) },
        { 1.0, SessionEvent::drawingAdded(0, ink(0.2)) },
        { 2.0, SessionEvent::slideChanged(1) },
        { 2.0, SessionEvent::slideChanged(99) }, // beyond any deck, and the later one in the list wins
        { 3.0, SessionEvent::timer(K::timerStarted) },
        { 4.0, SessionEvent::pageReplaced(0, { ink(0.9) }) },
        { 3.5, SessionEvent::drawingAdded(99, ink(0.5)) }, // stored after a later event
        { 5.0, SessionEvent::pageCleared(0) },
        { 6.0, SessionEvent::drawingAdded(0, ink(0.3)) },
        { 7.0, SessionEvent::bookmark("b", SessionBookmarkCategory::note) },
        { 7.5, SessionEvent::timer(K::timerReset) },
        { std::nan(""), SessionEvent::slideChanged(7) },
    };
    using Pages = QMap<qint64, QList<SerializedDrawnItem>>;
    struct Case {
        double time;
        SessionReplaySnapshot expected;
    };
    const QList<Case> cases {
        { -1.0, {} },
        { 0.0, { 0, Pages { { 4, {} } }, false } },
        { 1.0, { 0, Pages { { 4, {} }, { 0, { ink(0.1), ink(0.2) } } }, false } },
        { 3.25, { 99, Pages { { 4, {} }, { 0, { ink(0.1), ink(0.2) } } }, true } },
        { 3.75, { 99, Pages { { 4, {} }, { 0, { ink(0.1), ink(0.2) } }, { 99, { ink(0.5) } } }, true } },
        { 4.0, { 99, Pages { { 4, {} }, { 0, { ink(0.9) } }, { 99, { ink(0.5) } } }, true } },
        { 6.0, { 99, Pages { { 4, {} }, { 0, { ink(0.3) } }, { 99, { ink(0.5) } } }, true } },
        { 1e9, { 99, Pages { { 4, {} }, { 0, { ink(0.3) } }, { 99, { ink(0.5) } } }, false } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionReplayComposer::compose(events, c.time), c.expected) << c.time;
    EXPECT_EQ(SessionReplayComposer::compose({}, 100), SessionReplaySnapshot {});

    const SessionReplayDrawingSnapshot live = SessionReplayComposer::composeDrawings(events, 3.75);
    EXPECT_EQ(live.slideIndex, 99);
    EXPECT_TRUE(live.drawings.contains(4));
    EXPECT_TRUE(live.drawings.value(4).isEmpty());
    ASSERT_EQ(live.currentPageDrawings().size(), 1);
    EXPECT_EQ(SerializedDrawnItem::fromItem(live.currentPageDrawings()[0]), ink(0.5));
    EXPECT_NE(
        live.drawings.value(0)[0].id(), SessionReplayComposer::composeDrawings(events, 3.75).drawings.value(0)[0].id());
    EXPECT_EQ(SessionReplayComposer::slideIndexAfter(events), 7);
}

// A lecture started on another page than the first logs that page as it starts (older
// recordings a moment after the start): the replay shows it from 00:00, and the page row does
// not list the first page, which was never shown. A page turned to later is not the start.
TEST(SessionReplayComposer, TheReplayStartsOnThePageTheLectureStartedOn)
{
    struct Case {
        const char* name;
        QList<SessionTimedEvent> events;
        qint64 pageAtStart;
        QList<qint64> pageRow;
    };
    const QList<Case> cases {
        { "logged a moment after the start", { { 0.053, SessionEvent::slideChanged(2) }, { 3, SessionEvent::slideChanged(1) } },
            2, { 1, 2 } },
        { "logged at the start with the ink already there",
            { { 0, SessionEvent::slideChanged(2) }, { 0, SessionEvent::pageReplaced(2, { ink(0) }) },
                { 3, SessionEvent::drawingAdded(2, ink(1)) } },
            2, { 2 } },
        { "ink first, then the page, in the first instant",
            { { 0, SessionEvent::timer(K::timerStarted) }, { 0.2, SessionEvent::slideChanged(1) },
                { 3, SessionEvent::slideChanged(2) } },
            1, { 1, 2 } },
        { "turned to after a while", { { 0.5, SessionEvent::drawingAdded(0, ink(0)) }, { 4, SessionEvent::slideChanged(2) } },
            0, { 0, 2 } },
        { "no page change", { { 1, SessionEvent::drawingAdded(0, ink(0)) } }, 0, { 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SessionReplayComposer::compose(c.events, 0.0).slideIndex, c.pageAtStart) << c.name;
        EXPECT_EQ(SessionReplayComposer::composeDrawings(c.events, 0.0).slideIndex, c.pageAtStart) << c.name;
        EXPECT_EQ(SessionReplayComposer::composeShownPage(c.events, 0.0).slideIndex, c.pageAtStart) << c.name;
        QList<qint64> row;
        for (const SessionPageActivity& page : SessionActivityAnalyzer::pageActivities(c.events))
            row.append(page.pageIndex);
        EXPECT_EQ(row, c.pageRow) << c.name;
    }
}

TEST(SessionActivityAnalyzer, PagesMarkersAndCounts)
{
    EXPECT_TRUE(SessionActivityAnalyzer::pageActivities(QList<SessionTimedEvent> {}).isEmpty());
    EXPECT_TRUE(SessionActivityAnalyzer::timelineMarkers(QList<SessionTimedEvent> {}).isEmpty());
    EXPECT_EQ(SessionActivityAnalyzer::eventStatistics(QList<SessionTimedEvent> {}), SessionEventStatistics {});

    struct Case {
        QList<SessionTimedEvent> events;
        QList<SessionPageActivity> pages;
    };
    const QList<Case> cases {
        // Ink on page 2 only: page 0 was shown the whole time.
        { { { 1, SessionEvent::drawingAdded(2, ink(0)) }, { 4, SessionEvent::drawingAdded(2, ink(1)) } },
            { { 0, 0, 0, 4 }, { 2, 2, 0, 0 } } },
        // Started on page 1: page 0 was never shown and has no share.
        { { { 0, SessionEvent::slideChanged(1) }, { 10, SessionEvent::slideChanged(2) },
              { 25, SessionEvent::bookmark("", SessionBookmarkCategory::note) } },
            { { 1, 0, 0, 10 }, { 2, 0, 1, 15 } } },
        // A smaller replacement keeps the count, a larger one raises it; an empty one still counts
        // the page, a clear alone does not.
        { { { 0, SessionEvent::drawingAdded(1, ink(0)) },
              { 0, SessionEvent::pageReplaced(1, { ink(0), ink(1), ink(2) }) },
              { 0, SessionEvent::pageReplaced(3, {}) }, { 0, SessionEvent::pageCleared(5) } },
            { { 0, 0, 0, 0 }, { 1, 3, 0, 0 }, { 3, 0, 0, 0 } } },
        // A change earlier than the one before adds nothing and moves the clock back.
        { { { 10, SessionEvent::slideChanged(1) }, { 5, SessionEvent::slideChanged(2) },
              { 8, SessionEvent::bookmark("", std::nullopt) } },
            { { 0, 0, 0, 10 }, { 1, 0, 0, 0 }, { 2, 0, 1, 3 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionActivityAnalyzer::pageActivities(c.events), c.pages);

    // A session recorded past its last event: the last page stays shown until its end.
    EXPECT_EQ(SessionActivityAnalyzer::pageActivities(
                  { { 0.25, SessionEvent::slideChanged(2) }, { 6, SessionEvent::slideChanged(0) } }, 20.0),
        (QList<SessionPageActivity> { { 0, 0, 0, 14 }, { 2, 0, 0, 6 } }));

    const QList<SessionTimedEvent> events { { 0, SessionEvent::pageReplaced(0, { ink(0), ink(1), ink(2), ink(3) }) },
        { 0, SessionEvent::pageReplaced(1, { ink(0), ink(1) }) }, { 2, SessionEvent::drawingAdded(1, ink(4)) },
        { 3, SessionEvent::slideChanged(1) }, { 3, SessionEvent::bookmark("q", std::nullopt) },
        { 4, SessionEvent::bookmark("c", SessionBookmarkCategory::chapter) },
        { 5, SessionEvent::timer(K::timerStarted) } };
    EXPECT_EQ(SessionActivityAnalyzer::eventStatistics(events), (SessionEventStatistics { 1, 5, 2 }));
    EXPECT_EQ(SessionActivityAnalyzer::timelineMarkers(events),
        (QList<SessionTimelineMarker> {
            { 3, 3, SessionTimelineMarker::Kind::slideChanged, {}, SessionBookmarkCategory::note },
            { 4, 3, SessionTimelineMarker::Kind::bookmark, "q", SessionBookmarkCategory::note },
            { 5, 4, SessionTimelineMarker::Kind::bookmark, "c", SessionBookmarkCategory::chapter } }));
}

} // namespace
