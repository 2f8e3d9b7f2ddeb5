#include "ScrollPageFixture.h"
#include "ScrollPagerFixture.h"

#include <QuorlinCaptureKit/ScrollCapture/ScrollImageStitcher.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

using Stitcher = ScrollImageStitcher;
using Decision = ScrollImageStitcher::AppendDecision;
using Candidate = ScrollImageStitcher::DeltaCandidate;

// Keeps the stitcher's per-pair log lines out of the test output.
class QuietLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = setQuorlinLogSink([this](const QString& line) { lines << line; });
    }
    void TearDown() override { setQuorlinLogSink(previous_); }
    QStringList lines;

private:
    QuorlinLogSink previous_;
};

bool samePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

using ScrollImageStitcherTest = QuietLog;

TEST_F(ScrollImageStitcherTest, FramesBelowAFixedHeaderJoinIntoThePageWithTheHeaderOnce)
{
    const QImage page = scrollTestPage(400, 4000);
    QList<ScrollCaptureFrame> frames;
    for (int i = 0; i < 10; ++i)
        frames.append({ scrollTestFrame(page, 250 * i, 540, 60), std::nullopt });

    QList<int> progress;
    const QImage stitched = Stitcher::stitch(frames, 0.2, [&](int index, int count) {
        EXPECT_EQ(count, 10);
        progress.append(index);
        return true;
    });

    ASSERT_EQ(stitched.size(), QSize(400, 2850));
    EXPECT_TRUE(samePixels(stitched, scrollTestFrame(page, 0, 2790, 60)));
    EXPECT_EQ(progress, QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST_F(ScrollImageStitcherTest, KnownOffsetsOfWideFramesAreMeasuredThroughTheNarrowedSamples)
{
    // 1,600 columns are measured at 720: the horizontal scaling must not move the rows.
    const QImage page = scrollTestPage(1600, 5000, 11);
    const QList<int> offsets { 0, 180, 330, 700, 760, 1300 };
    QList<ScrollCaptureFrame> frames;
    for (int top : offsets)
        frames.append({ scrollTestFrame(page, top, 900), std::nullopt });
    for (int i = 1; i < offsets.size(); ++i) {
        const auto measured = Stitcher::detectedVerticalScrollDelta(frames[i - 1].image, frames[i].image, 0.35, 900);
        ASSERT_TRUE(measured) << i;
        EXPECT_EQ(measured->delta, offsets[i] - offsets[i - 1]) << i;
    }
    const QImage stitched = Stitcher::stitch(frames, 0.2);
    EXPECT_TRUE(samePixels(stitched, scrollTestFrame(page, 0, 1300 + 900)));
}

TEST_F(ScrollImageStitcherTest, StripsForAScrollDistance)
{
    const QImage frame = solid(300, 1000, Qt::white);
    struct Case {
        int delta;
        std::optional<int> header;
        Decision expected;
    };
    const Case cases[] = {
        { 2000, std::nullopt, Decision::append(QRect(0, 120, 300, 880)) },
        { 0, std::nullopt, Decision::append(QRect(0, 984, 300, 16)) },
        { 900, 200, Decision::append(QRect(0, 200, 300, 800)) }, { 900, 48, Decision::append(QRect(0, 120, 300, 880)) },
        { 950, 40, Decision::append(QRect(0, 120, 300, 880)) }, { 300, 48, Decision::append(QRect(0, 700, 300, 300)) },
        { 900, 951, Decision::append(QRect(0, 951, 300, 49)) },
        { 900, 952, Decision::append(QRect(0, 120, 300, 880)) }, // a header too close to the bottom
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stitcher::appendDecisionFromAppendDelta(c.delta, frame, c.header), c.expected)
            << c.delta << " header " << c.header.value_or(-1);
    }
    // Tiny frames: nothing below 16 rows, the whole frame up to 20, a 16-row strip from 21.
    for (int height = 1; height < 16; ++height)
        EXPECT_EQ(
            Stitcher::appendDecisionFromAppendDelta(50, solid(40, height, Qt::white), std::nullopt), Decision::skip());
    for (int height = 16; height <= 20; ++height) {
        for (int delta : { 0, 5, 50 })
            EXPECT_EQ(Stitcher::appendDecisionFromAppendDelta(delta, solid(40, height, Qt::white), std::nullopt),
                Decision::wholeFrame());
    }
    EXPECT_EQ(Stitcher::appendDecisionFromAppendDelta(50, solid(40, 21, Qt::white), std::nullopt),
        Decision::append(QRect(0, 5, 40, 16)));
}

TEST_F(ScrollImageStitcherTest, PlausibleDeltas)
{
    struct Case {
        int delta;
        int height;
        bool plausible;
    };
    const Case cases[] = {
        { 1, 127, true },
        { 126, 127, true },
        { 0, 127, false },
        { 127, 127, false },
        { 11, 1000, false },
        { 12, 1000, true },
        { 880, 1000, true },
        { 881, 1000, false },
        { 11, 128, false },
        { 12, 128, true },
        { 64, 128, true },
        { 65, 128, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stitcher::isPlausibleDelta(c.delta, c.height), c.plausible) << c.delta << "/" << c.height;
}

TEST_F(ScrollImageStitcherTest, AFixedHeaderIsFoundAndUsedFrom48Rows)
{
    const QImage page = scrollTestPage(400, 3000, 3);
    const QImage p48 = scrollTestFrame(page, 0, 552, 48);
    const QImage n48 = scrollTestFrame(page, 200, 552, 48);
    EXPECT_EQ(Stitcher::detectedStaticTopInset(p48, n48, 0.22), 48);
    // The strip starts below the header: the header is kept once.
    const Decision used = Stitcher::appendDecision(p48, n48, std::nullopt, 0.35);
    EXPECT_EQ(used, Decision::append(QRect(0, 600 - 200, 400, 200)));

    const QImage p40 = scrollTestFrame(page, 0, 560, 40);
    const QImage n40 = scrollTestFrame(page, 200, 560, 40);
    EXPECT_EQ(Stitcher::detectedStaticTopInset(p40, n40, 0.22), 40);
    // Only scrolled content: no header.
    EXPECT_FALSE(Stitcher::detectedStaticTopInset(page.copy(0, 0, 400, 600), page.copy(0, 300, 400, 600), 0.22));
}

TEST_F(ScrollImageStitcherTest, EqualVotesGoToTheSmallerMedianEvenWithALargerError)
{
    const QList<Candidate> candidates {
        { 400, 5, QStringLiteral("a") },
        { 200, 90, QStringLiteral("b") },
        { 402, 1, QStringLiteral("c") },
        { 205, 80, QStringLiteral("d") },
    };
    const auto chosen = Stitcher::preferredDeltaCandidate(candidates, 1000);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->delta, 205);
    // More votes win over a smaller median; implausible candidates do not vote.
    const QList<Candidate> more { { 200, 1, "a" }, { 400, 5, "b" }, { 410, 5, "c" }, { 5, 0, "x" }, { 6, 0, "y" } };
    EXPECT_EQ(Stitcher::preferredDeltaCandidate(more, 1000)->delta, 410);
    EXPECT_FALSE(Stitcher::preferredDeltaCandidate({ { 5, 0, "x" } }, 1000));
}

TEST_F(ScrollImageStitcherTest, UnrelatedFramesFollowTheExpectedDeltaInADecisionAndEndTheStitch)
{
    const QImage first = scrollTestFrame(scrollTestPage(400, 1000, 21), 0, 600);
    QImage other = scrollTestFrame(scrollTestPage(400, 1000, 99), 0, 600);
    other.invertPixels();
    EXPECT_EQ(Stitcher::appendDecision(first, other, std::nullopt, 0.35), Decision::skip());
    EXPECT_EQ(Stitcher::appendDecision(first, other, 150, 0.35), Decision::append(QRect(0, 450, 400, 150)));

    // Stitched, nothing proves where the other picture goes: the joined page ends before it,
    // whatever the wheel announced, and the stitch says where.
    std::optional<Stitcher::Stop> stop;
    const QImage stitched
        = Stitcher::stitch({ { first, std::nullopt }, { other, std::nullopt }, { other, 150 } }, 0.2, {}, &stop);
    EXPECT_TRUE(samePixels(stitched, first));
    EXPECT_EQ(stop, (Stitcher::Stop { 1, ScrollStepMatch::Kind::noOverlap }));
}

// A program busy elsewhere draws a wheel's turn late: the grab right after the turn still shows the
// old picture. It adds nothing (whatever the wheel announced), and the turn it missed is owed by the
// frame that shows it.
TEST_F(ScrollImageStitcherTest, APictureShownAgainAddsNothingAndItsTurnIsOwedByTheNextFrame)
{
    const QImage page = scrollTestPage(400, 3000, 5);
    const QImage top = scrollTestFrame(page, 0, 360);
    EXPECT_EQ(Stitcher::appendDecision(top, top, 120, 0.35), Decision::skip());

    // The turns measured against the last picture that added rows: 240 rows, then 120.
    const QList<ScrollCaptureFrame> frames { { top, std::nullopt }, { top, 120 },
        { scrollTestFrame(page, 240, 360), 120 }, { scrollTestFrame(page, 360, 360), 120 } };
    const QImage stitched = Stitcher::stitch(frames, 0.2);
    EXPECT_TRUE(samePixels(stitched, scrollTestFrame(page, 0, 720))) << stitched.height();

    // Where the next frame cannot be joined either, the page ends with the first picture.
    QImage other = scrollTestFrame(scrollTestPage(400, 1000, 99), 0, 360);
    other.invertPixels();
    std::optional<Stitcher::Stop> stop;
    EXPECT_TRUE(
        samePixels(Stitcher::stitch({ { top, std::nullopt }, { top, 120 }, { other, 100 } }, 0.2, {}, &stop), top));
    EXPECT_EQ(stop, (Stitcher::Stop { 2, ScrollStepMatch::Kind::noOverlap }));
}

TEST_F(ScrollImageStitcherTest, StitchEdges)
{
    const QImage page = scrollTestPage(300, 2000);
    EXPECT_TRUE(Stitcher::stitch({}, 0.2).isNull());
    bool called = false;
    const QImage one = scrollTestFrame(page, 0, 400);
    EXPECT_TRUE(
        samePixels(Stitcher::stitch({ { one, std::nullopt } }, 0.2, [&](int, int) { return called = true; }), one));
    EXPECT_FALSE(called);

    const QList<ScrollCaptureFrame> frames { { one, std::nullopt }, { scrollTestFrame(page, 100, 400), std::nullopt },
        { scrollTestFrame(page, 200, 400), std::nullopt } };
    EXPECT_TRUE(samePixels(Stitcher::stitch(frames, 0.2, [](int index, int) { return index < 1; }), one));
    // Stopped at the third frame: the first two joined.
    EXPECT_TRUE(samePixels(
        Stitcher::stitch(frames, 0.2, [](int index, int) { return index < 2; }), scrollTestFrame(page, 0, 500)));
}

TEST_F(ScrollImageStitcherTest, FrameTestsOnSmallAndUnequalFrames)
{
    const QImage white = solid(100, 100, Qt::white);
    EXPECT_TRUE(Stitcher::framesAreVisiblyDifferentFast(solid(15, 100, Qt::white), white, 140, 0.15, 0.05));
    EXPECT_TRUE(Stitcher::framesAreVisiblyDifferentFast(solid(100, 15, Qt::white), white, 140, 0.15, 0.05));
    EXPECT_FALSE(Stitcher::framesAreVisiblyDifferentFast(white, white, 140, 0.15, 0.05));
    EXPECT_TRUE(Stitcher::framesAreVisiblyDifferentFast(white, solid(100, 100, Qt::black), 140, 0.15, 0.05));
    EXPECT_FALSE(Stitcher::framesAreNearDuplicate(white, solid(100, 120, Qt::white), 600, 0.15, 0.05));
    EXPECT_EQ(Stitcher::overlapMSE(white, white, 15), Stitcher::noComparison);
    EXPECT_EQ(Stitcher::overlapMSE(white, white, 16), 0u);
    EXPECT_FALSE(Stitcher::featurePrintDistance(white, white));
}

TEST_F(ScrollImageStitcherTest, AlmostWhitePairsAreJudgedOnAllSamples)
{
    // 24 columns: too narrow for a scroll measurement, so the pixel test decides. Sampled:
    // columns 0, 8, 16 of rows 600, 608, … below 3800: 1,200 samples.
    const QImage a = solid(24, 4000, Qt::white);
    QImage b = a;
    // 30 grey samples (fewer than 128 informative ones): the mean over all samples is small.
    for (int i = 0; i < 30; ++i)
        b.setPixel(8 * (i % 3), 600 + 8 * (i / 3), qRgb(128, 128, 128));
    EXPECT_TRUE(Stitcher::framesAreNearDuplicate(a, b, 600, 0.15, 0.05));
    // 150 of them: the informative samples alone decide.
    for (int i = 30; i < 150; ++i)
        b.setPixel(8 * (i % 3), 600 + 8 * (i / 3), qRgb(128, 128, 128));
    EXPECT_FALSE(Stitcher::framesAreNearDuplicate(a, b, 600, 0.15, 0.05));
}

namespace {

// Scroll steps of a pager's window (pixels the page moved since the frame before), and where the
// stitch must end: at the frame that cannot be joined without doubt, or nowhere.
struct PagerSteps {
    const char* name;
    QList<int> steps;
    std::optional<int> stopAt;
    std::optional<ScrollStepMatch::Kind> reason = std::nullopt;
    // The lines' text; unset: their numbers.
    std::function<QString(int)> text = {};
};

void PrintTo(const PagerSteps& steps, std::ostream* out)
{
    *out << steps.name;
}

constexpr int line = ScrollPagerFixture::lineHeight;

class ScrollImageStitcherPager : public ::testing::TestWithParam<PagerSteps> {
protected:
    void SetUp() override
    {
        previous_ = setQuorlinLogSink([](const QString&) {});
    }
    void TearDown() override { setQuorlinLogSink(previous_); }

private:
    QuorlinLogSink previous_;
};

} // namespace

// The joined picture holds the page's rows from the top down to the bottom of the last frame
// joined, each once and in order, with the prompt once below them; a frame the stitcher cannot
// place beyond doubt (a page jump, an overlap that fits several shifts) ends the picture, and the
// stitch says which frame and why.
TEST_P(ScrollImageStitcherPager, TheJoinedLinesRunOnWithoutGapOrRepeatOrTheStopIsSaid)
{
    const PagerSteps& steps = GetParam();
    ScrollPagerFixture pager;
    if (steps.text)
        pager.text = steps.text;
    const QImage page = pager.page();
    QList<ScrollCaptureFrame> frames { { ScrollPagerFixture::frame(page, 0), std::nullopt } };
    QList<int> tops { 0 };
    for (int step : steps.steps) {
        tops.append(tops.last() + step);
        // The wheel's distance is of no help to a pager: it is left out.
        frames.append({ ScrollPagerFixture::frame(page, tops.last()), std::nullopt });
    }

    std::optional<Stitcher::Stop> stop;
    const QImage stitched = Stitcher::stitch(frames, 0.2, {}, &stop);

    const int joinedFrames = steps.stopAt.value_or(int(frames.size()));
    const int bottom = *std::max_element(tops.begin(), tops.begin() + joinedFrames) + ScrollPagerFixture::viewHeight;
    const QImage expected = ScrollPagerFixture::joined(page, 0, bottom);
    EXPECT_EQ(stitched.size(), expected.size());
    EXPECT_TRUE(samePixels(stitched, expected)) << "the lines joined are not the page's lines in order";
    EXPECT_EQ(stop.has_value(), steps.stopAt.has_value());
    if (stop && steps.stopAt) {
        EXPECT_EQ(stop->frame, *steps.stopAt);
        if (steps.reason) {
            EXPECT_EQ(stop->reason, *steps.reason);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StepPatterns, ScrollImageStitcherPager,
    ::testing::Values(PagerSteps { "three lines a turn", { 3 * line, 3 * line, 3 * line, 3 * line, 3 * line }, std::nullopt },
        PagerSteps { "one line a turn", { line, line, line, line }, std::nullopt },
        PagerSteps { "half a page a turn", { 12 * line, 12 * line, 12 * line }, std::nullopt },
        PagerSteps { "fifty pixels a notch", { 50, 50, 50, 50, 50 }, std::nullopt },
        PagerSteps { "twenty lines, four still shown", { 20 * line, 3 * line }, std::nullopt },
        PagerSteps { "a frame that shows nothing new", { 3 * line, 0, 3 * line }, std::nullopt },
        PagerSteps { "a little back, then on", { 5 * line, -2 * line, 6 * line }, std::nullopt },
        PagerSteps { "small steps, then a page", { 3 * line, 3 * line, 23 * line, 3 * line }, 3 },
        PagerSteps { "a whole page", { 5 * line, 24 * line, 5 * line }, 2, ScrollStepMatch::Kind::noOverlap },
        PagerSteps { "sixty lines at once", { 3 * line, 60 * line, 3 * line }, 2, ScrollStepMatch::Kind::noOverlap },
        PagerSteps { "lines that repeat every four", { 3 * line, 3 * line }, 1, ScrollStepMatch::Kind::ambiguous,
            [](int i) { return i % 4 == 0 ? QStringLiteral("-- section --") : QStringLiteral("item"); } },
        PagerSteps { "a blank stretch", { 3 * line, 3 * line }, 1, ScrollStepMatch::Kind::ambiguous,
            [](int i) { return i == 2 || i > 40 ? QString::number(i + 1) : QString(); } }),
    [](const ::testing::TestParamInfo<PagerSteps>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_').remove(u',');
        return name.toStdString();
    });
