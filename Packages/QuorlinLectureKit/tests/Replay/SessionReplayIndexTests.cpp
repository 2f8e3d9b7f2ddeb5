// The replay's index of a session's events and the picture kept between frames answer exactly
// what replaying the events from the start gives, at every moment of sessions with page turns,
// strokes, undos, clears and timer changes, in time order or not.
#include <QuorlinLectureKit/Replay/ReplayPageFrame.h>
#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Replay/SessionReplayIndex.h>

#include <QuorlinCore/Drawing/SlideComposer.h>

#include "LectureEventsFixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using K = SessionEvent::Kind;

SerializedDrawnItem indexLine(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0.1 };
    item.shape.to = { x, 0.9 };
    item.color = SerializedColor(0.9, 0.1, 0.1, 1);
    item.lineWidth = 0.01;
    return item;
}

// A lecture whose clock stepped back now and then: some events are stored after later ones.
QList<SessionTimedEvent> steppedBack(QList<SessionTimedEvent> events)
{
    for (qsizetype i = 7; i < events.size(); i += 13)
        events[i].elapsedSeconds -= 3.0;
    return events;
}

struct Case {
    const char* name;
    QList<SessionTimedEvent> events;
};

std::vector<Case> cases()
{
    return {
        { "lecture in time order", LectureEventsFixture::events(1500, 600, LectureEventsFixture::Mix::lecture, 11) },
        { "one page", LectureEventsFixture::events(600, 60, LectureEventsFixture::Mix::onePage, 12) },
        { "clock stepped back",
            steppedBack(LectureEventsFixture::events(2000, 400, LectureEventsFixture::Mix::lecture, 13)) },
        { "hand-made",
            { { 0.0, SessionEvent::pageCleared(4) }, { 1.0, SessionEvent::drawingAdded(0, indexLine(0.1)) },
                { 1.0, SessionEvent::drawingAdded(0, indexLine(0.2)) }, { 2.0, SessionEvent::slideChanged(1) },
                { 2.0, SessionEvent::slideChanged(99) }, { 3.0, SessionEvent::timer(K::timerStarted) },
                { 4.0, SessionEvent::pageReplaced(0, { indexLine(0.9) }) },
                { 3.5, SessionEvent::drawingAdded(99, indexLine(0.5)) }, { 5.0, SessionEvent::pageCleared(0) },
                { 6.0, SessionEvent::drawingAdded(0, indexLine(0.3)) },
                { 7.0, SessionEvent::bookmark("b", SessionBookmarkCategory::note) },
                { 7.5, SessionEvent::timer(K::timerReset) }, { std::nan(""), SessionEvent::slideChanged(7) },
                { std::nan(""), SessionEvent::drawingAdded(0, indexLine(0.7)) },
                { 0.2, SessionEvent::slideChanged(3) }, { -2.0, SessionEvent::drawingAdded(3, indexLine(0.4)) } } },
        { "no events", {} },
    };
}

// Every event's time, the moments between them, and times outside the session.
std::vector<double> timesOf(const QList<SessionTimedEvent>& events)
{
    std::vector<double> times { -5.0, -0.0, 0.0, std::nan(""), 1e300, std::numeric_limits<double>::infinity() };
    for (qsizetype i = 0; i < events.size(); i += std::max<qsizetype>(1, events.size() / 80)) {
        times.push_back(events[i].elapsedSeconds);
        times.push_back(events[i].elapsedSeconds + 0.001);
        times.push_back(events[i].elapsedSeconds - 0.001);
    }
    return times;
}

TEST(SessionReplayIndex, ComposesWhatReplayingTheEventsGivesAtEveryMoment)
{
    for (const Case& c : cases()) {
        const SessionReplayIndex index(c.events);
        for (const double t : timesOf(c.events)) {
            const SessionReplaySnapshot walked = SessionReplayComposer::compose(c.events, t);
            ASSERT_EQ(index.compose(t), walked) << c.name << " at " << t;
            EXPECT_EQ(index.slideIndexAt(t), walked.slideIndex) << c.name << " at " << t;
            EXPECT_EQ(index.timerRunningAt(t), walked.timerRunning) << c.name << " at " << t;
            const SessionReplayIndex::PageInk ink = index.inkAt(walked.slideIndex, t);
            EXPECT_EQ(ink.touched(), walked.drawings.contains(walked.slideIndex)) << c.name << " at " << t;
            EXPECT_EQ(ink.items(), walked.drawings.value(walked.slideIndex)) << c.name << " at " << t;
            const SessionReplayDrawingSnapshot shown = index.composeShownPage(t);
            EXPECT_EQ(shown.slideIndex, walked.slideIndex);
            EXPECT_LE(shown.drawings.size(), 1) << "no other page is converted";
            ASSERT_EQ(shown.currentPageDrawings().size(), walked.drawings.value(walked.slideIndex).size());
        }
    }
}

// Whether a later moment only adds drawings to what an earlier one showed of a page.
TEST(SessionReplayIndex, InkGoesOnFromAnEarlierMomentOnlyWhenDrawingsWereAddedAlone)
{
    const QList<SessionTimedEvent> events = { { 1, SessionEvent::drawingAdded(0, indexLine(0.1)) },
        { 2, SessionEvent::drawingAdded(0, indexLine(0.2)) }, { 3, SessionEvent::drawingAdded(1, indexLine(0.3)) },
        { 4, SessionEvent::pageReplaced(0, { indexLine(0.1) }) }, { 5, SessionEvent::drawingAdded(0, indexLine(0.4)) },
        { 6, SessionEvent::pageCleared(0) }, { 7, SessionEvent::drawingAdded(0, indexLine(0.5)) } };
    const SessionReplayIndex index(events);
    const SessionReplayIndex other(events);
    const struct {
        qint64 page;
        double from;
        double to;
        std::optional<qsizetype> kept;
    } steps[] = {
        { 0, 0, 2, 0 }, // nothing was shown: all of it goes on top
        { 0, 1, 2, 1 },
        { 0, 1, 3.5, 1 }, // a stroke on another page between
        { 0, 2, 1, std::nullopt }, // back in time
        { 0, 2, 4, std::nullopt }, // undone
        { 0, 4, 5, 1 }, // on from the undo
        { 0, 5, 6, std::nullopt }, // cleared
        { 0, 6, 7, 0 }, // on from the cleared page
        { 0, 7, 7, 1 },
        { 1, 2, 3, 0 },
    };
    for (const auto& step : steps) {
        EXPECT_EQ(index.inkAt(step.page, step.to).continues(index.inkAt(step.page, step.from)), step.kept)
            << step.from << " → " << step.to;
    }
    EXPECT_FALSE(index.inkAt(0, 2).continues(index.inkAt(1, 3))) << "another page";
    EXPECT_FALSE(index.inkAt(0, 2).continues(other.inkAt(0, 1))) << "another session";
}

// The kept picture, brought from moment to moment (on, back, across undos and clears, to other
// pages, and a drawing at a time), always shows the pixels of drawing the page in one pass.
TEST(ReplayPageFrame, ShowsThePixelsOfDrawingThePageInOnePass)
{
    QList<SessionTimedEvent> events = LectureEventsFixture::events(900, 90, LectureEventsFixture::Mix::lecture, 5);
    // Stroke the first page's ink across the whole slide, and a highlighter over part of it: it
    // darkens what lies below instead of covering it.
    for (SessionTimedEvent& timed : events) {
        if (timed.event.kind == K::drawingAdded && timed.event.index % 3 == 0)
            timed.event.item.shape.kind = SerializedShape::Kind::highlighter;
    }
    const auto index = std::make_shared<const SessionReplayIndex>(events);
    const QSize size(320, 180);
    const QRectF slide(20, 10, 280, 160);
    const auto groundOf = [&](qint64 page) {
        ReplayPageFrame::Ground ground;
        ground.pixelSize = size;
        ground.slideRect = slide;
        ground.key = quint64(page);
        ground.paint = [page, size, slide](QPainter& painter) {
            painter.fillRect(QRect(QPoint(), size), Qt::black);
            painter.fillRect(slide, QColor::fromHsv(int(page * 37 % 360), 120, 230));
        };
        return ground;
    };
    const auto onePass = [&](double t) {
        const qint64 page = index->slideIndexAt(t);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        groundOf(page).paint(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        SlideComposer::drawDrawings(index->composeShownPage(t).currentPageDrawings(), slide, painter);
        return image;
    };
    std::vector<double> times;
    for (double t = 0; t < 92; t += 0.37)
        times.push_back(t);
    for (double t : { 80.0, 12.0, 12.5, 45.0, 44.0, 91.0 })
        times.push_back(t);

    ReplayPageFrame kept;
    ReplayPageFrame sliced;
    int wentOn = 0;
    for (const double t : times) {
        const qint64 page = index->slideIndexAt(t);
        ASSERT_TRUE(kept.render(groundOf(page), index, index->inkAt(page, t)));
        wentOn += kept.lastStartedOver() ? 0 : 1;
        const QImage expected = onePass(t);
        ASSERT_EQ(kept.image(), expected) << "at " << t;
        // A drawing at a time, as a paint with no time left does.
        int calls = 0;
        while (!sliced.render(groundOf(page), index, index->inkAt(page, t), QDeadlineTimer(0)))
            ++calls;
        EXPECT_LE(calls, index->inkAt(page, t).size());
        ASSERT_EQ(sliced.image(), expected) << "at " << t << ", a drawing at a time";
    }
    EXPECT_GT(wentOn, int(times.size()) / 2) << "most moments only add ink";
}

} // namespace
