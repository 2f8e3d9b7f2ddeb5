#include <QuorlinCore/ViewKit/RepaintPacer.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <cmath>

namespace {

// Remembers the region of every paint it gets.
class PaintLog : public QWidget {
public:
    PaintLog() { resize(300, 200); }
    QList<QRegion> paints;

protected:
    void paintEvent(QPaintEvent* event) override { paints.append(event->region()); }
};

// Lets time pass without running the event loop: no timer of the pacer can fire meanwhile.
void letTimePass(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QThread::msleep(1);
}

} // namespace

// A pointer that keeps moving sends a request every few milliseconds: the pacer that waits for the
// next request paints with the requests themselves, in the same turn, never from a timer of its
// own, and what waited goes on with the next request, whole.
TEST(RepaintPacer, WaitingForTheNextRequestPaintsWithTheRequestsThemselves)
{
    PaintLog widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, QuorlinTest::loadedMachineCeilingMs));
    QCoreApplication::processEvents();
    widget.paints.clear();

    RepaintPacer pacer(&widget);
    pacer.setPaintsAtOnce(true);
    pacer.setWaitsForNextRequest(true);
    const int frameMs = int(std::ceil(pacer.frameInterval() * 1000));

    // After a quiet spell: at once, in this turn.
    pacer.request(QRect(0, 0, 10, 10));
    ASSERT_EQ(widget.paints.size(), 1);
    EXPECT_TRUE(widget.paints.last().contains(QRect(0, 0, 10, 10)));

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Soon after a paint: waits.
        const QRect early(20 + 30 * round, 20, 10, 10);
        pacer.request(early);
        EXPECT_EQ(widget.paints.size(), 1 + round);
        EXPECT_EQ(pacer.waiting(), QRegion(early));
        // The next request a good part of a frame later takes it along, at once.
        letTimePass(frameMs);
        const QRect late(20 + 30 * round, 60, 10, 10);
        pacer.request(late);
        ASSERT_EQ(widget.paints.size(), 2 + round);
        EXPECT_TRUE(widget.paints.last().contains(early));
        EXPECT_TRUE(widget.paints.last().contains(late));
        EXPECT_TRUE(pacer.waiting().isEmpty());
    }

    // No request follows (the pointer stopped): what waits still shows, soon after the frame.
    const int before = int(widget.paints.size());
    pacer.request(QRect(200, 100, 10, 10));
    EXPECT_EQ(widget.paints.size(), before);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return widget.paints.size() == before + 1; })) << widget.paints.size();
    EXPECT_TRUE(widget.paints.last().contains(QRect(200, 100, 10, 10)));
    EXPECT_TRUE(pacer.waiting().isEmpty());

    // And nothing more after that: a still pointer repaints nothing.
    QTest::qWait(3 * frameMs);
    EXPECT_EQ(widget.paints.size(), before + 1);
}
