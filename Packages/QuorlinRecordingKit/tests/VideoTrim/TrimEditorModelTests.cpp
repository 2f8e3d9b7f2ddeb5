#include "VideoTrim/TrimModelFixture.h"

#include <QuorlinCore/Localization/L.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Cut = RecordingCutRange;

void expectSpans(const QList<Cut>& cuts, const QList<QPair<double, double>>& expected)
{
    ASSERT_EQ(cuts.size(), expected.size());
    for (qsizetype i = 0; i < cuts.size(); ++i) {
        EXPECT_NEAR(cuts[i].start, expected[i].first, 1e-9) << "cut " << i;
        EXPECT_NEAR(cuts[i].end, expected[i].second, 1e-9) << "cut " << i;
    }
}

} // namespace

TEST(TrimEditorModel, FormatTimeCountsTenthsOfTheWholeValue)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0, "00:00.0" },
        { 1.2, "00:01.2" },
        { 0.3, "00:00.3" },
        { 2.3, "00:02.3" },
        { 65.97, "01:05.9" },
        { 3725.4, "62:05.4" },
        { 59.99, "00:59.9" },
        { -1, "00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00" },
        { std::numeric_limits<double>::infinity(), "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimEditorModel::formatTime(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(TrimEditorModel, CutsAreClampedSortedAndMerged)
{
    TrimModelFixture f(10);
    const Cut a = Cut::make(1, 2);
    const struct {
        const char* name;
        QList<Cut> cuts;
        QList<QPair<double, double>> expected;
    } cases[] = {
        { "touching within 0.01", { a, Cut::make(2.005, 3) }, { { 1, 3 } } },
        { "apart by 0.02", { a, Cut::make(2.02, 3) }, { { 1, 2 }, { 2.02, 3 } } },
        { "inside another", { Cut::make(1, 3), Cut::make(1.5, 2) }, { { 1, 3 } } },
        { "out of order", { Cut::make(2, 3), Cut::make(1, 1.5) }, { { 1, 1.5 }, { 2, 3 } } },
        { "sliver", { Cut::make(4, 4.005) }, {} },
        { "beyond IN and OUT", { Cut::make(-2, 12) }, { { 0, 10 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSpans(f.model->clampedMergedCuts(c.cuts), c.expected);
    }
    // The merged cut keeps the earlier one's id.
    EXPECT_EQ(f.model->clampedMergedCuts({ a, Cut::make(2.005, 3) }).first().id, a.id);
}

TEST(TrimEditorModel, InsertingACutCentresItOnThePlayhead)
{
    const struct {
        double out;
        double playhead;
        QList<QPair<double, double>> expected;
    } cases[] = {
        { 10, 4, { { 3.5, 4.5 } } },
        { 10, 0.02, { { 0, 0.52 } } },
        { 10, 10, { { 9.5, 10 } } },
        { 0.3, 0.15, { { 0.05, 0.25 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playhead);
        TrimModelFixture f(10);
        f.model->setEdit(0, c.out, {});
        f.model->seek(c.playhead);
        f.model->insertCutAtCurrentTime();
        expectSpans(f.model->cuts(), c.expected);
    }
    // IN equal to OUT leaves no room.
    TrimModelFixture f(10);
    f.model->setEdit(5, 5, {});
    f.model->seek(5);
    f.model->insertCutAtCurrentTime();
    EXPECT_TRUE(f.model->cuts().isEmpty());
}

TEST(TrimEditorModel, MovesKeepCutsInsideTheSelection)
{
    TrimModelFixture f(10);
    const Cut one = Cut::make(2, 3);
    f.model->setEdit(0, 10, { one });
    f.model->moveCut(one.id, 9.7);
    expectSpans(f.model->cuts(), { { 9, 10 } });
    f.model->moveCut(one.id, -3);
    expectSpans(f.model->cuts(), { { 0, 1 } });
    f.model->moveCutStart(one.id, 5);
    expectSpans(f.model->cuts(), { { 0.95, 1 } });

    const Cut last = Cut::make(9.98, 10);
    f.model->setEdit(0, 10, { last });
    f.model->moveCutEnd(last.id, 9);
    expectSpans(f.model->cuts(), { { 9.98, 10.03 } });
    f.model->moveCut(QUuid::createUuid(), 1);
    expectSpans(f.model->cuts(), { { 9.98, 10.03 } });
}

TEST(TrimEditorModel, CutLookupLeavesOutTheLastFortyMilliseconds)
{
    TrimModelFixture f(10);
    f.model->setEdit(0, 10, { Cut::make(3, 4) });
    EXPECT_TRUE(f.model->cutContaining(3).has_value());
    EXPECT_TRUE(f.model->cutContaining(3.95).has_value());
    EXPECT_FALSE(f.model->cutContaining(4 - 0.04).has_value());
    EXPECT_FALSE(f.model->cutContaining(2.99).has_value());
}

TEST(TrimEditorModel, KeepRangesAreTheSelectionAroundTheCutsInTicks)
{
    TrimModelFixture f(10);
    f.model->setEdit(1.234, 9.877, { Cut::make(2.001, 3.3337), Cut::make(5, 6) });
    const QList<MediaTimeRange> ranges = f.model->keepRanges();
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges[0], MediaTimeRange::fromSeconds(1.234, 2.001));
    EXPECT_EQ(ranges[1], MediaTimeRange::fromSeconds(3.3337, 5));
    EXPECT_EQ(ranges[2], MediaTimeRange::fromSeconds(6, 9.877));
    for (const MediaTimeRange& range : ranges) {
        // Whole ticks of 1/600 s by construction: the seconds come back exactly from them.
        EXPECT_DOUBLE_EQ(range.startSeconds() * 600, double(range.start));
        EXPECT_DOUBLE_EQ(range.endSeconds() * 600, double(range.end));
    }
    EXPECT_NEAR(f.model->keepDuration(), (9.877 - 1.234) - (3.3337 - 2.001) - 1, 1e-9);
    // Cuts over the whole selection: nothing kept, the ranges fall back to the selection.
    f.model->setEdit(2, 4, { Cut::make(1, 5) });
    EXPECT_EQ(f.model->keepDuration(), 0);
    EXPECT_EQ(f.model->keepRanges(), QList<MediaTimeRange> { MediaTimeRange::fromSeconds(2, 4) });
}

TEST(TrimEditorModel, PlaybackStopsBeforeOutAndReturnsToIn)
{
    TrimModelFixture f(10);
    f.model->setEdit(2, 5, {});
    f.model->seek(1);
    f.engine->calls.clear();
    f.model->togglePlayback();
    EXPECT_EQ(f.engine->calls, (QStringList { QStringLiteral("seek 2"), QStringLiteral("play") }));
    EXPECT_TRUE(f.model->isPlaying());
    f.engine->advance(2.9);
    f.model->tick();
    EXPECT_TRUE(f.model->isPlaying());
    f.engine->advance(0.08); // 4.98
    f.model->tick();
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_FALSE(f.engine->isPlaying());
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 2);
    EXPECT_DOUBLE_EQ(f.engine->position(), 2);
}

TEST(TrimEditorModel, PlaybackSkipsCuts)
{
    TrimModelFixture f(10);
    f.model->setEdit(0, 10, { Cut::make(3, 4) });
    // Pressing play inside a cut starts after it.
    f.model->seek(3.5);
    f.model->togglePlayback();
    EXPECT_NEAR(f.engine->position(), 4.04, 1e-9);
    EXPECT_TRUE(f.engine->isPlaying());
    // Playing into a cut jumps over it.
    f.model->seek(2.9);
    f.engine->advance(0.15);
    f.model->tick();
    EXPECT_NEAR(f.model->currentTime(), 4.04, 1e-9);
    EXPECT_TRUE(f.engine->isPlaying());
    // A cut reaching OUT ends playback at IN.
    f.model->setEdit(1, 10, { Cut::make(9.5, 10) });
    f.model->seek(9.4);
    f.engine->advance(0.2);
    f.model->tick();
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 1);
}

TEST(TrimEditorModel, PausedThePlayheadStaysWhereItWasPutWhileTheEnginesSeekIsToLand)
{
    // The engine shows a seek only when it lands, as a media framework does on a busy machine.
    TrimModelFixture f(10);
    f.engine->seeksLandLate = true;
    f.model->clickTrack(3.5);
    f.engine->landSeek();
    f.model->tick();
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 3.5);

    // The playhead dragged on stays where it was let go while the engine is still at 3.5, and
    // after the seek landed.
    for (const double t : { 5.0, 6.5, 7.5 })
        f.model->dragPlayhead(t);
    for (int i = 0; i < 3; ++i) {
        f.model->tick();
        EXPECT_DOUBLE_EQ(f.model->currentTime(), 7.5);
    }
    f.engine->landSeek();
    f.model->tick();
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 7.5);

    // Play with the engine elsewhere (a seek it let go): the seek is asked again first, and the
    // engine's clock leads while playing.
    f.model->clickTrack(2);
    f.engine->calls.clear();
    f.model->togglePlayback();
    EXPECT_EQ(f.engine->calls, (QStringList { QStringLiteral("seek 2"), QStringLiteral("play") }));
    f.engine->landSeek();
    f.engine->advance(0.5);
    f.model->tick();
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 2.5);
    // Paused by hand, the playhead is where the engine stopped.
    f.model->togglePlayback();
    f.model->tick();
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 2.5);
    // With the engine at the playhead, play asks for no seek.
    f.engine->calls.clear();
    f.model->togglePlayback();
    EXPECT_EQ(f.engine->calls, QStringList { QStringLiteral("play") });
}

TEST(TrimEditorModel, SetInAndOutKeepATenthBetweenThem)
{
    TrimModelFixture f(20);
    f.model->setEdit(0, 10, {});
    f.model->seek(12);
    f.model->setInHere();
    EXPECT_NEAR(f.model->trimIn(), 9.9, 1e-9);
    f.model->setEdit(5, 20, { Cut::make(1, 2), Cut::make(4, 7) });
    f.model->seek(2);
    f.model->setOutHere();
    EXPECT_NEAR(f.model->trimOut(), 5.1, 1e-9);
    // The cuts follow the new selection: one outside is dropped, one across is shortened.
    expectSpans(f.model->cuts(), { { 5, 5.1 } });
    f.model->reset();
    EXPECT_EQ(f.model->trimIn(), 0);
    EXPECT_EQ(f.model->trimOut(), 20);
    EXPECT_TRUE(f.model->cuts().isEmpty());
}

TEST(TrimEditorModel, ExportNeedsMoreThanFiftyMillisecondsKept)
{
    TrimModelFixture f(10);
    f.model->setEdit(1, 1.05, {});
    EXPECT_FALSE(f.model->canExport());
    f.model->exportCutMP4();
    f.model->exportGIF();
    EXPECT_FALSE(f.model->isExporting());
    EXPECT_TRUE(f.pending.isEmpty());
    f.model->setEdit(1, 1.051, {});
    EXPECT_TRUE(f.model->canExport());
    f.model->exportCutMP4();
    EXPECT_TRUE(f.model->isExporting());
    EXPECT_FALSE(f.model->canExport());
}

TEST(TrimEditorModel, ProgressTextDropsTheFractionAndTheBarShowsASliver)
{
    TrimModelFixture f(10);
    EXPECT_EQ(f.model->progressText(), QStringLiteral("0%"));
    EXPECT_DOUBLE_EQ(f.model->progressBarValue(), 0.03);
    f.reportProgress = { 0.0, 0.457, 0.999 };
    f.model->exportCutMP4();
    f.finishExports();
    EXPECT_EQ(f.shownProgress,
        (QStringList { QStringLiteral("0% 0.03"), QStringLiteral("45% 0.457"), QStringLiteral("99% 0.999") }));
}

TEST(TrimEditorModel, ExportsReportTheirStepsAndResults)
{
    TrimModelFixture f(10);
    f.model->setEdit(1, 9, { Cut::make(3, 4) });
    f.engine->play();
    f.model->exportCutMP4();
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Cutting..."));
    EXPECT_FALSE(f.engine->isPlaying());
    f.finishExports();
    EXPECT_EQ(f.calls, QStringList { QStringLiteral("cut") });
    EXPECT_EQ(f.savedRanges.size(), 2);
    EXPECT_FALSE(f.model->isExporting());
    EXPECT_EQ(f.model->exportProgress(), 1);
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Saved: lesson (trimmed).mp4"));
    ASSERT_TRUE(f.model->exportAlert().has_value());
    EXPECT_EQ(f.model->exportAlert()->title, QStringLiteral("Save Complete"));
    EXPECT_EQ(f.model->exportAlert()->message, QStringLiteral("lesson (trimmed).mp4\n/out"));
    EXPECT_EQ(f.model->exportAlert()->path, QStringLiteral("/out/lesson (trimmed).mp4"));

    // The GIF leaves playback alone and takes the options with their fraction dropped.
    f.engine->play();
    f.model->setGifFPS(14.7);
    f.model->setGifMaxWidth(5000);
    f.failWith = QStringLiteral("disk full");
    f.model->exportGIF();
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Converting to GIF..."));
    EXPECT_TRUE(f.engine->isPlaying());
    f.finishExports();
    EXPECT_EQ(f.calls.last(), QStringLiteral("gif 14 1920"));
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Failed: disk full"));
    ASSERT_TRUE(f.model->exportAlert().has_value());
    EXPECT_EQ(f.model->exportAlert()->title, QStringLiteral("Save Failed"));
    EXPECT_FALSE(f.model->exportAlert()->path.has_value());
    EXPECT_EQ(f.model->exportProgress(), 0); // the last value the failed export reported
    EXPECT_EQ(f.model->trimIn(), 1);
    EXPECT_EQ(f.model->cuts().size(), 1);
}

TEST(TrimEditorModel, AutoZoomIsChosenOnlyWithClicksNoCutsAndTheSwitchOn)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("lesson.mp4"));
    const QString sidecar = folder.filePath(QStringLiteral("lesson.clicks.json"));
    QFile(sidecar).open(QIODevice::WriteOnly);
    TrimModelFixture f(10, video);
    f.settings.enabled = true;
    f.settings.factor = 2.2;
    f.model->appear();
    f.engine->load(video);
    EXPECT_TRUE(f.model->autoZoomAvailable());
    EXPECT_TRUE(f.model->autoZoomOn());
    EXPECT_EQ(f.model->autoZoomFactor(), 2.2);

    f.model->setEdit(2, 8, {});
    f.model->exportCutMP4();
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Applying auto zoom..."));
    f.finishExports();
    EXPECT_EQ(f.calls.last(), QStringLiteral("zoom 2.2 1.5 0.35 2-8"));

    // A middle cut: the plain cut.
    f.model->setEdit(2, 8, { Cut::make(3, 4) });
    f.model->exportCutMP4();
    f.finishExports();
    EXPECT_EQ(f.calls.last(), QStringLiteral("cut"));

    // The sidecar gone since the editor opened: the plain cut too.
    f.model->setEdit(2, 8, {});
    QFile::remove(sidecar);
    f.model->exportCutMP4();
    f.finishExports();
    EXPECT_EQ(f.calls.last(), QStringLiteral("cut"));

    // A failing auto zoom says so.
    QFile(sidecar).open(QIODevice::WriteOnly);
    f.failWith = QStringLiteral("no clicks");
    f.model->exportCutMP4();
    f.finishExports();
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Failed: Auto zoom failed: no clicks"));
    EXPECT_EQ(f.model->exportAlert()->message, QStringLiteral("Auto zoom failed: no clicks"));
}

TEST(TrimEditorModel, TheAutoZoomChoicesGoToTheSettingsAtOnce)
{
    TrimModelFixture f(10);
    f.model->appear();
    EXPECT_FALSE(f.model->autoZoomAvailable()); // no sidecar
    EXPECT_FALSE(f.model->autoZoomOn());
    f.model->setAutoZoomFactor(f.model->autoZoomFactor() + 0.1);
    EXPECT_EQ(f.model->autoZoomFactor(), 1.9);
    EXPECT_EQ(QString::asprintf("%.1fx", f.model->autoZoomFactor()), QStringLiteral("1.9x"));
    f.model->setAutoZoomFactor(9);
    f.model->setAutoZoomHoldSeconds(0.1);
    f.model->setAutoZoomOn(true);
    EXPECT_EQ(f.settings.writes,
        (QStringList { QStringLiteral("factor 1.9"), QStringLiteral("factor 3"), QStringLiteral("hold 0.5"),
            QStringLiteral("enabled 1") }));
}

TEST(TrimEditorModel, AResultArrivingAfterTheEditorClosedIsDropped)
{
    auto f = std::make_unique<TrimModelFixture>(10);
    f->model->exportCutMP4();
    auto jobs = f->pending;
    f->model.reset();
    for (const auto& job : jobs)
        job(); // the export is told to stop
    QCoreApplication::processEvents();
    EXPECT_EQ(f->calls, (QStringList { QStringLiteral("cut"), QStringLiteral("cut stopped") }));
}

TEST(TrimEditorModel, ACancelledExportStopsAndLeavesTheEditorAsItWasWithoutAnAlert)
{
    TrimModelFixture f(10);
    f.model->setEdit(1, 9, {});
    f.model->cancelExport(); // nothing runs: nothing happens
    EXPECT_FALSE(f.model->exportMessage().has_value());
    f.model->exportCutMP4();
    ASSERT_TRUE(f.model->isExporting());
    f.model->cancelExport();
    EXPECT_FALSE(f.model->isExporting());
    EXPECT_TRUE(f.model->canExport());
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Export cancelled."));
    f.finishExports();
    EXPECT_EQ(f.calls, (QStringList { QStringLiteral("cut"), QStringLiteral("cut stopped") }));
    EXPECT_FALSE(f.model->exportAlert().has_value()) << "the cancelled job's result is dropped";
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Export cancelled."));
    // The next export runs as usual.
    f.model->exportCutMP4();
    f.finishExports();
    EXPECT_EQ(f.calls.last(), QStringLiteral("cut"));
    EXPECT_EQ(f.model->exportMessage(), QStringLiteral("Saved: lesson (trimmed).mp4"));
}
