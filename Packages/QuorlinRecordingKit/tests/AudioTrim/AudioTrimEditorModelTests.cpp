#include "AudioTrim/AudioTrimModelFixture.h"

#include <gtest/gtest.h>

namespace {

using Span = std::pair<double, double>;

QList<Span> audioSpans(const QList<AudioCutRange>& cuts)
{
    QList<Span> result;
    for (const AudioCutRange& cut : cuts)
        result.append({ cut.start, cut.end });
    return result;
}

QList<Span> audioSpans(const QList<MediaTimeRange>& ranges)
{
    QList<Span> result;
    for (const MediaTimeRange& range : ranges)
        result.append({ range.startSeconds(), range.endSeconds() });
    return result;
}

QList<AudioCutRange> cutsOf(const QList<Span>& list)
{
    QList<AudioCutRange> cuts;
    for (const auto& [a, b] : list)
        cuts.append(AudioCutRange::make(a, b));
    return cuts;
}

void expectSpans(const QList<Span>& actual, const QList<Span>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << what << " #" << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << what << " #" << i;
    }
}

} // namespace

TEST(AudioTrimCutModel, CutsAreClampedSortedAndMerged)
{
    struct Case {
        const char* name;
        double in, out;
        QList<Span> cuts;
        QList<Span> expected;
        int idFrom; // index of the input cut whose id the first result keeps
    };
    const Case cases[] = {
        { "nearly touching cuts join", 0, 10, { { 1, 2 }, { 2.005, 3 } }, { { 1, 3 } }, 0 },
        { "a gap of 0.02 s stays", 0, 10, { { 1, 2 }, { 2.02, 3 } }, { { 1, 2 }, { 2.02, 3 } }, 0 },
        { "clamped to IN 2", 2, 8, { { 1, 3 } }, { { 2, 3 } }, 0 },
        { "clamped to OUT 8", 2, 8, { { 7.5, 9 } }, { { 7.5, 8 } }, 0 },
        { "before IN dropped", 2, 8, { { 0, 1.5 } }, {}, 0 },
        { "0.01 s dropped", 0, 10, { { 1, 1.01 } }, {}, 0 },
        { "0.02 s kept", 0, 10, { { 1, 1.02 } }, { { 1, 1.02 } }, 0 },
        { "OUT before IN drops all", 5, 4, { { 4.2, 4.8 } }, {}, 0 },
        { "sorted, the first sorted keeps its id", 0, 10, { { 4, 5 }, { 1, 2 }, { 4, 4.5 } }, { { 1, 2 }, { 4, 5 } },
            1 },
    };
    for (const Case& c : cases) {
        const QList<AudioCutRange> input = cutsOf(c.cuts);
        const QList<AudioCutRange> result = AudioTrimEditorModel::clampedMergedCuts(input, c.in, c.out);
        expectSpans(audioSpans(result), c.expected, c.name);
        if (!result.isEmpty()) {
            EXPECT_EQ(result.first().id, input[c.idFrom].id) << c.name;
        }
    }
    // The 4–5 result carries the id of 4–4.5, which sorts before 4–5.
    const QList<AudioCutRange> input = cutsOf({ { 4, 5 }, { 1, 2 }, { 4, 4.5 } });
    EXPECT_EQ(AudioTrimEditorModel::clampedMergedCuts(input, 0, 10).at(1).id, input[2].id);
}

TEST(AudioTrimCutModel, KeepRangesAndDurations)
{
    struct Case {
        const char* name;
        double in, out;
        QList<Span> cuts;
        QList<Span> ranges;
        double keep;
    };
    const Case cases[] = {
        { "no cuts", 0, 10, {}, { { 0, 10 } }, 10 },
        { "two cuts", 0, 10, { { 2, 3 }, { 5, 6 } }, { { 0, 2 }, { 3, 5 }, { 6, 10 } }, 8 },
        { "a cut at IN leaves no empty range", 2, 8, { { 2, 3 } }, { { 3, 8 } }, 5 },
        { "fully cut keeps IN–OUT as the one range", 2, 8, { { 2, 8 } }, { { 2, 8 } }, 0 },
        { "OUT past the end is clamped", 0, 12, {}, { { 0, 10 } }, 12 },
    };
    for (const Case& c : cases) {
        AudioTrimModelFixture f(10);
        f.model->setEdit(c.in, c.out, cutsOf(c.cuts));
        expectSpans(audioSpans(f.model->keepRanges()), c.ranges, c.name);
        EXPECT_NEAR(f.model->keepDuration(), c.keep, 1e-9) << c.name;
        for (const MediaTimeRange& range : f.model->keepRanges())
            EXPECT_EQ(range.start, MediaTimeRange::ticks(range.startSeconds())) << c.name;
    }
}

TEST(AudioTrimCutModel, CutHereAddsACutAroundThePlayhead)
{
    struct Case {
        const char* name;
        double in, out, playhead;
        QList<Span> existing;
        QList<Span> expected;
    };
    const Case cases[] = {
        { "middle of 0–10", 0, 10, 5, {}, { { 4.5, 5.5 } } },
        { "short span: 0.1 s each side", 0, 0.6, 0.3, {}, { { 0.2, 0.4 } } },
        { "at IN", 2, 10, 2, {}, { { 2, 2.5 } } },
        { "span of 0.05 s adds nothing", 1, 1.05, 1.02, {}, {} },
        { "on an existing cut joins it", 0, 10, 5, { { 5.2, 6 } }, { { 4.5, 6 } } },
    };
    for (const Case& c : cases) {
        AudioTrimModelFixture f(10);
        f.model->setEdit(c.in, c.out, cutsOf(c.existing));
        f.model->seek(c.playhead);
        f.model->insertCutAtCurrentTime();
        expectSpans(audioSpans(f.model->cuts()), c.expected, c.name);
    }
}

TEST(AudioTrimCutModel, LookupIgnoresTheLastFortyMilliseconds)
{
    AudioTrimModelFixture f(10);
    f.model->setEdit(0, 10, cutsOf({ { 2, 3 }, { 6, 6.04 } }));
    EXPECT_TRUE(f.model->cutContaining(2));
    EXPECT_TRUE(f.model->cutContaining(2.9));
    EXPECT_FALSE(f.model->cutContaining(3 - 0.03));
    EXPECT_FALSE(f.model->cutContaining(1.99));
    EXPECT_FALSE(f.model->cutContaining(6.01)) << "a cut of 0.04 s is never found";
}

TEST(AudioTrimCutModel, ControlRowEdits)
{
    AudioTrimModelFixture f(10);
    f.model->setEdit(0, 8, cutsOf({ { 7.85, 7.95 }, { 3, 4 } }));
    f.model->seek(9);
    f.model->setInHere();
    EXPECT_DOUBLE_EQ(f.model->trimIn(), 7.9);
    expectSpans(audioSpans(f.model->cuts()), { { 7.9, 7.95 } }, "clipped to the new span");
    f.model->seek(1);
    f.model->setOutHere();
    EXPECT_DOUBLE_EQ(f.model->trimOut(), 8.0) << "OUT stays 0.1 s after IN";
    f.model->removeCuts();
    EXPECT_TRUE(f.model->cuts().isEmpty());
    f.model->setEdit(2, 3, cutsOf({ { 2.2, 2.4 } }));
    f.model->reset();
    EXPECT_EQ(f.model->trimIn(), 0);
    EXPECT_EQ(f.model->trimOut(), 10);
    EXPECT_TRUE(f.model->cuts().isEmpty());
}

TEST(AudioTrimPlayback, PlayStartsInsideTheKeptSpanAndSkipsCuts)
{
    struct Case {
        const char* name;
        double playhead;
        QList<Span> cuts;
        double startsAt;
        bool playing;
    };
    const Case cases[] = {
        { "at OUT starts at IN", 8, {}, 2, true },
        { "after OUT starts at IN", 9, {}, 2, true },
        { "before IN starts at IN", 1, {}, 2, true },
        { "inside a cut starts past it", 4.5, { { 4, 5 } }, 5.04, true },
        { "inside a cut that reaches OUT starts at IN", 7.5, { { 7, 8 } }, 2, true },
        { "a free spot plays from there", 3, { { 4, 5 } }, 3, true },
    };
    for (const Case& c : cases) {
        AudioTrimModelFixture f(10);
        f.model->setEdit(2, 8, cutsOf(c.cuts));
        f.model->seek(c.playhead);
        f.model->togglePlayback();
        EXPECT_NEAR(f.model->currentTime(), c.startsAt, 1e-9) << c.name;
        EXPECT_NEAR(f.engine->position(), c.startsAt, 1e-9) << c.name;
        EXPECT_EQ(f.model->isPlaying(), c.playing) << c.name;
        EXPECT_TRUE(f.engine->isPlaying()) << c.name;
    }
}

TEST(AudioTrimPlayback, TicksJumpOverCutsAndStopBeforeOut)
{
    AudioTrimModelFixture f(10);
    f.model->setEdit(0, 6, cutsOf({ { 2, 3 }, { 5.5, 6 } }));
    f.model->togglePlayback();
    double heardInsideCut = 0;
    // The tick reads the engine every 0.05 s, on the test clock.
    for (int i = 0; i < 200 && f.model->isPlaying(); ++i) {
        f.engine->advance(0.05);
        f.model->tick();
        if (f.model->isPlaying() && f.engine->position() >= 2 && f.engine->position() < 2.96)
            heardInsideCut += 0.05;
    }
    EXPECT_EQ(heardInsideCut, 0);
    EXPECT_FALSE(f.model->isPlaying()) << "the cut reaching OUT ends playback";
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 0);
    EXPECT_FALSE(f.engine->isPlaying());

    // OUT − 0.02 returns to IN.
    f.model->setEdit(1, 4, {});
    f.model->seek(3.9);
    f.model->togglePlayback();
    f.engine->advance(0.085);
    f.model->tick();
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 1);
}

// A pause puts the playhead where the sound stopped, also when no tick has read the engine since
// (the interface was busy), and the next play sounds from there: the playhead ticks only while
// playing, and kept a reading from before the pause.
TEST(AudioTrimPlayback, APauseLeavesThePlayheadWhereTheSoundStopped)
{
    AudioTrimModelFixture f(10);
    f.model->togglePlayback();
    f.engine->advance(0.3);
    f.model->tick();
    f.engine->advance(0.6); // no tick meanwhile
    f.model->togglePlayback();
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_NEAR(f.model->currentTime(), 0.9, 1e-9);
    f.engine->advance(1.0);
    f.model->togglePlayback();
    EXPECT_TRUE(f.engine->isPlaying());
    EXPECT_NEAR(f.engine->position(), 0.9, 1e-9);
    EXPECT_NEAR(f.model->currentTime(), 0.9, 1e-9);
}

TEST(AudioTrimPlayback, SeekAndScrubClampToTheFile)
{
    AudioTrimModelFixture f(10);
    struct Case {
        double progress;
        double expected;
    };
    for (const Case c : { Case { 1.5, 10 }, Case { -0.5, 0 }, Case { 0.25, 2.5 } }) {
        f.model->scrubToProgress(c.progress);
        EXPECT_DOUBLE_EQ(f.model->currentTime(), c.expected);
    }
    f.model->seek(12);
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 10);
    f.model->seek(-1);
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 0);
    f.model->togglePlayback();
    f.model->seek(4);
    EXPECT_TRUE(f.model->isPlaying()) << "a seek keeps playing";

    AudioTrimModelFixture unknown(0);
    unknown.model->scrubToProgress(0.5);
    unknown.model->seek(3);
    EXPECT_EQ(unknown.model->currentTime(), 0);
    EXPECT_EQ(unknown.model->progress(3), 0);
    EXPECT_FALSE(unknown.model->canSave());
}

TEST(AudioTrimTexts, FormatTimeCountsWholeTenths)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 75.37, "01:15.3" },
        { 59.99, "00:59.9" },
        { 3725, "62:05.0" },
        { 1.2, "00:01.2" },
        { 0.3, "00:00.3" },
        { 0, "00:00.0" },
        { -0.0, "00:00.0" },
        { -1, "00:00.0" },
        { std::numeric_limits<double>::infinity(), "00:00.0" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioTrimEditorModel::formatTime(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(AudioTrimTexts, TickValues)
{
    AudioTrimModelFixture f(10);
    EXPECT_EQ(f.model->audioTickValues(), (QList<double> { 0, 2, 4, 6, 8, 10 }));
    AudioTrimModelFixture unknown(0);
    EXPECT_EQ(unknown.model->audioTickValues(), (QList<double> { 0 }));
}

TEST(AudioTrimTimelineMoves, HandlesAndCutsKeepTheirDistances)
{
    AudioTrimModelFixture f(10);
    f.model->setEdit(2, 8, {});
    f.model->dragTrimIn(9);
    EXPECT_DOUBLE_EQ(f.model->trimIn(), 7.9) << "IN stops 0.1 s before OUT";
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 7.9);
    f.model->dragTrimIn(2);
    f.model->dragTrimOut(0);
    EXPECT_DOUBLE_EQ(f.model->trimOut(), 2.1);
    f.model->dragTrimOut(20);
    EXPECT_DOUBLE_EQ(f.model->trimOut(), 10);

    // A cut squeezed away by IN does not come back.
    f.model->setEdit(2, 8, cutsOf({ { 3, 3.5 } }));
    f.model->dragTrimIn(3.495);
    EXPECT_TRUE(f.model->cuts().isEmpty());
    f.model->dragTrimIn(2);
    EXPECT_TRUE(f.model->cuts().isEmpty());

    // A 0.03-s cut becomes 0.05 s when moved; against OUT it keeps its length.
    const QList<AudioCutRange> tiny = cutsOf({ { 4, 4.03 } });
    f.model->setEdit(2, 8, tiny);
    f.model->dragCut(tiny[0].id, 1);
    EXPECT_NEAR(f.model->cuts()[0].end - f.model->cuts()[0].start, 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 5);
    f.model->dragCut(tiny[0].id, 10);
    EXPECT_NEAR(f.model->cuts()[0].end, 8, 1e-9);
    f.model->dragCut(tiny[0].id, 0.5);
    EXPECT_NEAR(f.model->cuts()[0].start, 4.5, 1e-9) << "measured from where the drag began";
    f.model->endCutDrag(tiny[0].id);
    EXPECT_TRUE(f.model->cutDragOrigins().isEmpty());

    // Edges keep 0.05 s apart and stay inside IN–OUT.
    const QList<AudioCutRange> one = cutsOf({ { 4, 5 } });
    f.model->setEdit(2, 8, one);
    f.model->dragCutStart(one[0].id, 6);
    EXPECT_DOUBLE_EQ(f.model->cuts()[0].start, 4.95);
    f.model->dragCutStart(one[0].id, 0);
    EXPECT_DOUBLE_EQ(f.model->cuts()[0].start, 2);
    f.model->dragCutEnd(one[0].id, 1);
    EXPECT_DOUBLE_EQ(f.model->cuts()[0].end, 2.05);
    f.model->dragCutEnd(one[0].id, 9);
    EXPECT_DOUBLE_EQ(f.model->cuts()[0].end, 8);
}

TEST(AudioTrimTimelineMoves, DraggedCutsMergeOnRelease)
{
    AudioTrimModelFixture f(10);
    const QList<AudioCutRange> cuts = cutsOf({ { 2, 3 }, { 5, 6 } });
    f.model->setEdit(0, 10, cuts);
    f.model->dragCut(cuts[1].id, -2.5);
    EXPECT_EQ(f.model->cuts().size(), 2) << "overlapping while dragged";
    f.model->endCutDrag(cuts[1].id);
    expectSpans(audioSpans(f.model->cuts()), { { 2, 3.5 } }, "merged");
    EXPECT_EQ(f.model->cuts()[0].id, cuts[0].id);
}
