#include "ScrollCaptureHarness.h"

#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureControlWindow.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>

#include <InterfaceLanguageScope.h>
#include <ScratchFilesystem.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

QSize savedSize(const QString& path)
{
    return QImageReader(path).size();
}

// What the panel's status line shows, and whether every line of it lies inside the label and
// the label inside the panel.
bool statusReadWhole(const ScrollCaptureControlWindow& panel)
{
    const WrappedTextLabel* label = panel.statusLabel();
    return label->showsWholeText() && QRect(QPoint(), panel.size()).contains(label->geometry());
}

} // namespace

TEST(ScrollCaptureController, WithoutScrollingTheCaptureStopsAfterTenSecondsAndKeepsTheOneFrame)
{
    ScrollCaptureHarness h;
    h.begin();
    ASSERT_FALSE(h.controller->isAutoMode());
    ASSERT_TRUE(h.controller->controlWindow());
    h.time.advance(0.1);
    EXPECT_EQ(h.controller->frameCount(), 1);
    h.time.advance(9.5);
    EXPECT_FALSE(h.finished);
    EXPECT_EQ(h.controller->controlWindow()->status(), QStringLiteral("Idle… auto-stop in 0s"));
    h.time.advance(1.0);
    ASSERT_TRUE(h.finished);
    ASSERT_TRUE(*h.finished);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Quorlin ScrollCapture: insufficient frames (1)")));
    EXPECT_EQ(QFileInfo(**h.finished).fileName(), QStringLiteral("Quorlin Shot - Scroll - 2026-03-07 14.05.09.png"));
    EXPECT_EQ(savedSize(**h.finished), QSize(300, 300));
}

TEST(ScrollCaptureController, ScrollingKeepsFramesThenThreeIdleSecondsStitchThem)
{
    ScrollCaptureHarness h;
    h.begin();
    h.time.advance(0.1);
    for (int i = 0; i < 4; ++i) {
        h.scrollNotch();
        h.time.advance(0.5);
    }
    EXPECT_EQ(h.controller->frameCount(), 5);
    EXPECT_EQ(h.controller->controlWindow()->countText(), QStringLiteral("Frame 5 · ESC or click Done"));
    // Scrolls outside the region (grown by 18 points) do not count.
    h.monitor->scroll(40, 0, QPoint(5, 5));
    h.time.advance(2.0); // 2.5 s since the last notch
    EXPECT_FALSE(h.finished);
    h.time.advance(1.0);
    ASSERT_TRUE(h.finished && *h.finished);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Quorlin ScrollCapture: interactive auto-stop (idle)")));
    EXPECT_EQ(savedSize(**h.finished), QSize(300, 300 + 4 * 80));
    EXPECT_EQ(h.finishedCount, 1);
}

// Each picture is taken at the display's own scale: on a 1× display a 300-point region gives
// 300-pixel frames (not an enlarged copy), and the stitched page is as wide as the region.
TEST(ScrollCaptureController, FramesAreGrabbedAtTheDisplaysOwnScale)
{
    ScrollCaptureHarness h;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 1.0);
    h.begin();
    h.time.advance(0.1);
    for (int i = 0; i < 3; ++i) {
        h.scrollNotch();
        h.time.advance(0.5);
    }
    ASSERT_FALSE(h.grabbedRects.isEmpty());
    const int top = screen->geometry().height() - 400;
    for (qsizetype i = 0; i < h.grabbedRects.size(); ++i) {
        EXPECT_EQ(h.grabbedRects.at(i), QRect(200, top, 300, 300));
        EXPECT_EQ(h.grabbedSizes.at(i), QSize(300, 300));
    }
    h.time.advance(4.0);
    ASSERT_TRUE(h.finished && *h.finished);
    EXPECT_EQ(savedSize(**h.finished), QSize(300, 300 + 3 * 80));
}

// The counter counts what the joined page holds: a frame that shows nothing new is not kept,
// however far the wheel turned (the end of the page).
TEST(ScrollCaptureController, UnchangedFramesAreNotKeptWhateverTheWheelTurned)
{
    ScrollCaptureHarness h;
    h.begin();
    h.time.advance(0.1);
    for (const double points : { 80.0, 120.0, 400.0 }) {
        h.monitor->scroll(points, 0, h.regionCentreNative());
        h.time.advance(0.5);
        EXPECT_EQ(h.controller->frameCount(), 1) << points;
        EXPECT_EQ(
            h.controller->controlWindow()->status(), QStringLiteral("Input detected · checking for visible movement"));
    }
}

// The page jumps further than the region (a pager's page): that frame is not kept, the counter
// stays and the panel says where the page ends; scrolled back over the last kept frame, the
// capture goes on, and the saved page runs on without a gap.
TEST(ScrollCaptureController, AFrameThatCannotBeJoinedIsNotCountedAndThePanelSaysWhereThePageEnds)
{
    ScrollCaptureHarness h;
    h.begin();
    ASSERT_NO_FATAL_FAILURE(h.keepAStepThenJumpPastTheRegion());
    h.time.advance(0.5);
    EXPECT_EQ(h.controller->frameCount(), 2);
    EXPECT_EQ(h.controller->controlWindow()->countText(), QStringLiteral("Frame 2 · ESC or click Done"));
    EXPECT_EQ(h.controller->controlWindow()->status(),
        QStringLiteral("Moved too far to join · scroll back up a little (stopping now ends at frame 2)"));
    EXPECT_TRUE(h.log.contains(
        QStringLiteral("Quorlin ScrollCapture: frame cannot be joined (no overlap); the page ends at frame 2")));
    // Back up to 100 rows below the last kept frame.
    h.offset -= 300;
    h.monitor->scroll(120, 0, h.regionCentreNative());
    h.time.advance(0.5);
    EXPECT_EQ(h.controller->frameCount(), 3);
    EXPECT_EQ(h.controller->controlWindow()->status(), QStringLiteral("Scrolling · keep going"));
    h.time.advance(4.0);
    ASSERT_TRUE(h.finished && *h.finished);
    const QImage saved = QImage(**h.finished).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(saved == h.page.copy(0, 0, 300, 300 + 180)) << saved.height();
}

// Auto mode turns the wheel of a program whose notch moves its page a long way: a step too long
// to join is turned back and the steps are halved; where one notch already jumps past the region,
// the capture ends with what is joined and the panel says so.
TEST(ScrollCaptureController, AutoModeHalvesAStepTooLongToJoinAndEndsWhereOneNotchJumps)
{
    struct Case {
        int pixelsPerNotch;
        int autoStep;
        QList<int> firstScrolls;
        int savedHeight;
        bool endsOnAJump;
    };
    // 300 points high: step 2 is 150 pixels, 4 notches; step 6 is 50 pixels, 1 notch.
    const Case cases[] = {
        { 100, 2, { 4, -4, 2, 2 }, 300 + 700, false },
        { 400, 6, { 1 }, 300, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerNotch);
        ScrollCaptureHarness h;
        h.settings.autoScroll = true;
        h.settings.autoStep = c.autoStep;
        h.page = scrollTestPage(300, 1000);
        h.begin();
        ASSERT_TRUE(h.controller->isAutoMode());
        qsizetype applied = 0;
        QString shownStatus;
        for (int tick = 0; tick < 1200 && !h.finished; ++tick) {
            // The program moves its page as the wheel turns, within the page.
            for (; applied < h.injector->scrolls.size(); ++applied) {
                h.offset = std::clamp(h.offset + h.injector->scrolls.at(applied) * c.pixelsPerNotch, 0,
                    h.page.height() - 300);
            }
            if (h.controller->controlWindow())
                shownStatus = h.controller->controlWindow()->status();
            if (c.endsOnAJump && shownStatus.startsWith(QStringLiteral("The page moved too far")))
                break;
            h.time.advance(0.05);
        }
        if (c.endsOnAJump) {
            EXPECT_EQ(shownStatus, QStringLiteral("The page moved too far to join · the capture ends at frame 1"));
            h.time.advance(ScrollCaptureController::endNoticeSeconds + 0.5);
        }
        ASSERT_TRUE(h.finished && *h.finished);
        EXPECT_EQ(h.injector->scrolls.mid(0, c.firstScrolls.size()), c.firstScrolls);
        const QImage saved = QImage(**h.finished).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(saved.height(), c.savedHeight);
        EXPECT_TRUE(saved == h.page.copy(0, 0, 300, saved.height()));
    }
}

// A program busy elsewhere draws a wheel's turn late: the grab just after the turn still shows the
// old page, whether that grab is kept (from 120 points) or not. The capture looks again at its next
// ticks without more input, and the saved page holds the turn's rows once.
TEST(ScrollCaptureController, ATurnDrawnAfterItsGrabIsTakenAtTheNextTicks)
{
    for (const int points : { 120, 80 }) {
        SCOPED_TRACE(points);
        ScrollCaptureHarness h;
        h.begin();
        h.time.advance(0.1);
        h.monitor->scroll(points, 0, h.regionCentreNative());
        h.time.advance(0.5);
        ASSERT_GE(h.grabs, 2) << "a tick grabbed the page before it was drawn";
        h.offset += points;
        h.time.advance(4.0);
        ASSERT_TRUE(h.finished && *h.finished);
        const QImage saved = QImage(**h.finished).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(saved.size(), QSize(300, 300 + points));
        EXPECT_TRUE(saved == h.page.copy(0, 0, 300, 300 + points));
    }
}

TEST(ScrollCaptureController, RepeatedGrabFailuresEndTheLoop)
{
    struct Case {
        bool autoMode;
        int failures; // failing grabs after the first frame
        bool aborted;
    };
    const Case cases[] = { { false, 3, false }, { false, 12, true }, { true, 3, false }, { true, 12, true } };
    for (const Case& c : cases) {
        ScrollCaptureHarness h;
        h.settings.autoScroll = c.autoMode;
        h.settings.maxFrames = 5;
        h.begin();
        h.time.advance(0.1);
        h.failGrabs = c.failures * ScrollCaptureController::grabAttempts;
        for (int i = 0; i < 12 && !h.finished; ++i) {
            if (!c.autoMode)
                h.scrollNotch();
            else
                h.offset += 80;
            h.time.advance(1.0);
        }
        const QString line = c.autoMode
            ? QStringLiteral("Quorlin ScrollCapture: auto capture abort after repeated frame failures")
            : QStringLiteral("Quorlin ScrollCapture: interactive capture abort after repeated frame failures");
        EXPECT_EQ(h.log.contains(line), c.aborted) << c.autoMode << " " << c.failures;
        // Three attempts 120 ms apart for each grab, each logged.
        EXPECT_TRUE(h.log.filter(QStringLiteral("(attempt 3, display=")).size() >= std::min(c.failures, 4) - 1);
    }
}

TEST(ScrollCaptureController, AutoModeScrollsTheTargetAndStopsAtTheSecondStall)
{
    ScrollCaptureHarness h;
    h.settings.autoScroll = true;
    h.page = scrollTestPage(300, 300 + 3 * 160);
    h.begin();
    ASSERT_TRUE(h.controller->isAutoMode());
    h.time.advance(0.6); // activation 0.4 s, the panel away 0.09 s, the first frame
    EXPECT_EQ(h.activated, QList<quint32>({ 77 }));
    ASSERT_EQ(h.injector->warps.size(), 1);
    EXPECT_EQ(h.injector->warps.first(), h.regionCentreNative());
    // 300 points high, step 6 → 50 pixels → one notch; the page moves 160
    // pixels per step here, the stitcher measures what moved.
    for (int i = 0; i < 6 && !h.finished; ++i) {
        h.offset += 160;
        h.time.advance(0.89); // a step: 0.8 s wait, 0.09 s with the panel away
    }
    ASSERT_TRUE(h.finished && *h.finished);
    EXPECT_EQ(h.injector->scrolls.value(0), 1);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Quorlin ScrollCapture: auto-stop at frame 5 (stall)")));
    EXPECT_EQ(savedSize(**h.finished), QSize(300, 300 + 3 * 160));
}

TEST(ScrollCaptureController, WithoutXTestAutoModeFallsBackToInteractive)
{
    ScrollCaptureHarness h;
    h.settings.autoScroll = true;
    h.xtest = false;
    h.begin();
    EXPECT_FALSE(h.controller->isAutoMode());
    EXPECT_TRUE(h.injector->scrolls.isEmpty());
}

TEST(ScrollCaptureController, DoneKeepsEveryFrame)
{
    ScrollCaptureHarness h;
    QList<std::function<void()>> pending;
    h.background = [&](std::function<void()> work) { pending.append(std::move(work)); };
    h.begin();
    h.time.advance(0.1);
    for (int i = 0; i < 6; ++i) {
        h.scrollNotch();
        h.time.advance(0.5);
    }
    h.controller->controlWindow()->doneButton()->click();
    // The loop was cancelled by Done; later ticks must not cut the stitch short.
    h.time.advance(5);
    ASSERT_EQ(pending.size(), 1);
    pending.takeFirst()();
    QCoreApplication::processEvents();
    ASSERT_TRUE(h.finished && *h.finished);
    EXPECT_EQ(savedSize(**h.finished), QSize(300, 300 + 6 * 80));
    EXPECT_FALSE(h.log.filter(QStringLiteral("stitch cancelled")).size());
}

TEST(ScrollCaptureController, CancelWhileStitchingSavesNothing)
{
    ScrollCaptureHarness h;
    QList<std::function<void()>> pending;
    h.background = [&](std::function<void()> work) { pending.append(std::move(work)); };
    h.begin();
    h.time.advance(0.1);
    h.scrollNotch();
    h.time.advance(0.5);
    h.controller->stopAndStitch();
    h.controller->cancel();
    ASSERT_TRUE(h.finished);
    EXPECT_FALSE(*h.finished);
    ASSERT_EQ(pending.size(), 1);
    pending.takeFirst()();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.savedFiles().isEmpty());
    EXPECT_EQ(h.finishedCount, 1);
}

// A capture folder that cannot take the joined page (a full disk, a read-only disk): the page is
// not lost, it is on the clipboard, and the reason is there for the interface to tell. Both ways
// to the file: the one frame kept when nothing scrolled, and pages joined from several frames.
TEST(ScrollCaptureController, APageItsFolderCannotTakeGoesToTheClipboardWithTheReason)
{
    const struct Case {
        const char* name;
        bool (QuorlinTest::ScratchFilesystem::*spoil)();
        CaptureFileFailure::Reason reason;
        int notches;
        QSize page;
    } cases[] = {
        { "full disk, one frame", &QuorlinTest::ScratchFilesystem::fill, CaptureFileFailure::Reason::diskFull, 0,
            QSize(300, 300) },
        { "full disk, joined", &QuorlinTest::ScratchFilesystem::fill, CaptureFileFailure::Reason::diskFull, 3,
            QSize(300, 300 + 3 * 80) },
        { "read-only disk, one frame", &QuorlinTest::ScratchFilesystem::makeReadOnly,
            CaptureFileFailure::Reason::folderReadOnly, 0, QSize(300, 300) },
        { "read-only disk, joined", &QuorlinTest::ScratchFilesystem::makeReadOnly,
            CaptureFileFailure::Reason::folderReadOnly, 3, QSize(300, 300 + 3 * 80) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem scratch(64 * 1024);
        if (!scratch.isMounted()) {
            GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
        }
        ASSERT_TRUE((scratch.*c.spoil)());
        QGuiApplication::clipboard()->clear();
        ScrollCaptureHarness h;
        h.captureFolder = scratch.path();
        std::optional<CaptureFileFailure> reported;
        h.begin();
        const auto finished = h.controller->onFinished;
        h.controller->onFinished = [&](const std::optional<QString>& file) {
            reported = h.controller->fileFailure();
            finished(file);
        };
        h.time.advance(0.1);
        for (int i = 0; i < c.notches; ++i) {
            h.scrollNotch();
            h.time.advance(0.5);
        }
        h.controller->stopAndStitch();
        QCoreApplication::processEvents();
        ASSERT_TRUE(h.finished);
        EXPECT_FALSE(*h.finished) << "no file";
        ASSERT_TRUE(reported);
        EXPECT_EQ(reported->reason, c.reason);
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), c.page);
        EXPECT_TRUE(h.log.filter(QStringLiteral("Quorlin ScrollCapture: save failed — ")).size())
            << qPrintable(h.log.join('\n'));
    }
}

// A page written to its file stays off the clipboard, and no reason is reported.
TEST(ScrollCaptureController, AWrittenPageLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
    ScrollCaptureHarness h;
    h.begin();
    h.time.advance(0.1);
    h.controller->stopAndStitch();
    ASSERT_TRUE(h.finished && *h.finished);
    EXPECT_FALSE(h.controller->fileFailure());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own"));
}

TEST(ScrollCaptureController, TwoCapturesInOneSecondKeepBothFiles)
{
    ScrollCaptureHarness h;
    h.begin();
    h.time.advance(0.1);
    h.controller->stopAndStitch();
    h.begin();
    h.time.advance(0.1);
    h.controller->stopAndStitch();
    EXPECT_EQ(h.savedFiles(),
        QStringList({ QStringLiteral("Quorlin Shot - Scroll - 2026-03-07 14.05.09 (2).png"),
            QStringLiteral("Quorlin Shot - Scroll - 2026-03-07 14.05.09.png") }));
}

TEST(ScrollCaptureController, EscapeInAnotherProgramStopsAndOtherKeysAreNotLogged)
{
    ScrollCaptureHarness h;
    h.begin();
    h.time.advance(0.1);
    h.monitor->pressKey(12, 0, QStringLiteral("q"));
    h.monitor->pressKey(ScrollCaptureControlWindow::escapeKeyCode);
    EXPECT_FALSE(h.finished); // one event-loop turn later
    QCoreApplication::processEvents();
    ASSERT_TRUE(h.finished);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Quorlin stitch: ESC(global) → onStop")));
    EXPECT_TRUE(h.log.filter(QStringLiteral("keyCode")).isEmpty());
}

TEST(ScrollCaptureController, ClosingThePanelElsewhereCancelsOnce)
{
    ScrollCaptureHarness h;
    h.begin();
    h.time.advance(0.1);
    static_cast<QWidget*>(h.controller->controlWindow())->close();
    ASSERT_TRUE(h.finished);
    EXPECT_FALSE(*h.finished);
    EXPECT_EQ(h.finishedCount, 1);
    EXPECT_TRUE(h.savedFiles().isEmpty());
}

TEST(ScrollCaptureController, Arithmetic)
{
    using C = ScrollCaptureController;
    EXPECT_EQ(C::expectedScrollDeltaPixels(7.9, 2000, 1000), std::nullopt);
    EXPECT_EQ(C::expectedScrollDeltaPixels(8, 2000, 1000), 16);
    EXPECT_EQ(C::expectedScrollDeltaPixels(300, 2000, 1000), 600);
    EXPECT_EQ(C::expectedScrollDeltaPixels(900, 2000, 1000), 1100);
    EXPECT_EQ(C::expectedScrollDeltaPixels(100, 2000, 0), std::nullopt);
    EXPECT_EQ(C::autoStepPixels(900, 6), 150);
    EXPECT_EQ(C::autoStepPixels(100, 6), 40);
    EXPECT_EQ(C::autoStepPixels(900, 1), 450);
    EXPECT_EQ(C::autoStepPixels(900, 10), 150);
    EXPECT_EQ(C::autoInterval(0.1), 0.35);
    EXPECT_EQ(C::autoInterval(0.8), 0.8);
    EXPECT_EQ(C::notchesForPixels(150), 4);
    EXPECT_EQ(C::notchesForPixels(10), 1);
}

TEST(ScrollCaptureControlWindow, Placement)
{
    const QRectF visible(0, 30, 1920, 1050); // y down: a 30-pixel panel at the top
    const QSizeF size(340, 72);
    struct Case {
        QRectF region;
        QPointF origin;
    };
    const Case cases[] = {
        { QRectF(800, 300, 400, 300), QPointF(830, 612) }, // below, centred
        { QRectF(800, 300, 400, 720), QPointF(830, 216) }, // too low: above
        { QRectF(800, 30, 400, 1050), QPointF(1212, 519) }, // full height: right, centred
        { QRectF(0, 30, 1920, 1050), QPointF(1568, 996) }, // everything: bottom right corner
        { QRectF(0, 300, 100, 100), QPointF(12, 412) }, // near the left edge: 12 inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollCaptureControlWindow::placement(c.region, visible, size), c.origin) << c.region.x();
}

TEST(ScrollCaptureControlWindow, CountBusyAndFlash)
{
    std::vector<std::function<void()>> later;
    bool cancelled = false;
    int stops = 0;
    auto* panel = new ScrollCaptureControlWindow(
        0.8, false, {}, [&] { ++stops; }, [&] { cancelled = true; }, {});
    panel->schedule = [&](double seconds, QObject*, std::function<void()> fn) {
        EXPECT_EQ(seconds, 1.5);
        later.push_back(std::move(fn));
    };
    EXPECT_EQ(panel->countText(), QStringLiteral("Frame 0 · ESC or click Done"));
    panel->setCount(5);
    EXPECT_EQ(panel->countText(), QStringLiteral("Frame 5 · ESC or click Done"));

    panel->setStatus(QStringLiteral("before"));
    panel->flashMessage(QStringLiteral("flash"));
    panel->setStatus(QStringLiteral("later"));
    later.back()();
    EXPECT_EQ(panel->status(), QStringLiteral("later"));
    panel->flashMessage(QStringLiteral("flash"));
    later.back()();
    EXPECT_EQ(panel->status(), QStringLiteral("later"));

    panel->setBusy(true);
    EXPECT_EQ(panel->status(), QStringLiteral("Stitching…"));
    EXPECT_FALSE(panel->doneButton()->isEnabled());
    panel->setBusy(false);
    EXPECT_FALSE(panel->doneButton()->isEnabled());
    EXPECT_EQ(panel->status(), QStringLiteral("Stitching…"));

    panel->close();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(stops, 0);
    delete panel;
}

TEST(ScrollCaptureControlWindow, TheStitchingIndicatorTurnsOnlyWhileBusy)
{
    ScrollCaptureControlWindow panel(0.8, false, {}, {}, {}, {});
    panel.orderFrontRegardless();
    panel.setBusy(true);
    for (int turn = 0; turn < 3; ++turn) {
        const int phase = panel.spinnerPhase();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel.spinnerPhase() != phase; })) << turn;
    }
    panel.setBusy(false);
    const int resting = panel.spinnerPhase();
    QTest::qWait(300);
    EXPECT_EQ(panel.spinnerPhase(), resting);
    panel.close();
}


// The frame limit ends the capture, in both modes, but not behind the teacher's back: the panel
// says that the limit is reached and at which frame the page ends, in the interface language and
// whole, for a moment in which further scrolling takes nothing; then the page is stitched.
TEST(ScrollCaptureController, TheFrameLimitIsToldWithWhereThePageEndsBeforeTheStitch)
{
    struct Case {
        AppLanguage language;
        bool autoMode;
        const char* said;
        int savedHeight;
    };
    // Interactive: 20 frames at most (80 pixels a notch); auto: 5 steps of one notch, the page
    // moving 160 pixels a notch, so 6 frames.
    const Case cases[] = {
        { AppLanguage::english, false, "Frame limit (20) reached · the page ends here, at frame 20", 300 + 19 * 80 },
        { AppLanguage::korean, false, "프레임 한도(20)에 도달했어요 · 페이지는 여기, 프레임 20에서 끝나요",
            300 + 19 * 80 },
        { AppLanguage::khmer, false, "Frame limit (20) reached · the page ends here, at frame 20", 300 + 19 * 80 },
        { AppLanguage::english, true, "Frame limit (5) reached · the page ends here, at frame 6", 300 + 5 * 160 },
        { AppLanguage::korean, true, "프레임 한도(5)에 도달했어요 · 페이지는 여기, 프레임 6에서 끝나요",
            300 + 5 * 160 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const InterfaceLanguageScope scope(c.language);
        ScrollCaptureHarness h;
        h.settings.maxFrames = c.autoMode ? 5 : 20;
        h.settings.autoScroll = c.autoMode;
        h.begin();
        ASSERT_EQ(h.controller->isAutoMode(), c.autoMode);
        const QString said = QString::fromUtf8(c.said);
        qsizetype applied = 0;
        for (int tick = 0; tick < 2000 && h.controller->controlWindow()->status() != said; ++tick) {
            if (c.autoMode) {
                for (; applied < h.injector->scrolls.size(); ++applied)
                    h.offset += h.injector->scrolls.at(applied) * 160;
            } else if (tick % 10 == 0) {
                h.scrollNotch();
            }
            h.time.advance(0.05);
        }
        ASSERT_TRUE(h.controller->controlWindow());
        EXPECT_EQ(h.controller->controlWindow()->status(), said);
        EXPECT_TRUE(statusReadWhole(*h.controller->controlWindow()));
        EXPECT_FALSE(h.finished) << "the stitch waits while the panel tells";
        EXPECT_TRUE(h.log.filter(QStringLiteral("Quorlin ScrollCapture: frame limit reached")).size() == 1);
        // Scrolling on while the panel tells adds nothing.
        const qsizetype kept = h.controller->frameCount();
        if (!c.autoMode)
            h.scrollNotch();
        h.time.advance(ScrollCaptureController::endNoticeSeconds - 0.3);
        EXPECT_FALSE(h.finished);
        EXPECT_EQ(h.controller->controlWindow()->status(), said) << "the word stays up for its moment";
        EXPECT_EQ(h.controller->frameCount(), kept);
        h.time.advance(0.5);
        ASSERT_TRUE(h.finished && *h.finished);
        EXPECT_EQ(savedSize(**h.finished), QSize(300, c.savedHeight));
    }
}

// A step that cannot be joined (the page jumped past the region): the panel shows its whole word
// in every language, growing for it, and keeps it while the teacher reads it (the idle count-down
// goes under it); the capture waits 10 s from the teacher's last scroll, not 3 s, and a scroll
// back over the last kept frame joins again. Without one, the capture ends with what is joined.
TEST(ScrollCaptureController, AStepThatCannotBeJoinedWaitsForTheTeacherToScrollBack)
{
    struct Case {
        AppLanguage language;
        bool scrollsBack;
        const char* said;
    };
    const Case cases[] = {
        { AppLanguage::english, true,
            "Moved too far to join · scroll back up a little (stopping now ends at frame 2)" },
        { AppLanguage::korean, true, "너무 멀리 넘어가 이어 붙일 수 없어요 · 조금 위로 스크롤하세요 (지금 멈추면 프레임 2까지)" },
        { AppLanguage::khmer, false,
            "Moved too far to join · scroll back up a little (stopping now ends at frame 2)" },
        { AppLanguage::korean, false, "너무 멀리 넘어가 이어 붙일 수 없어요 · 조금 위로 스크롤하세요 (지금 멈추면 프레임 2까지)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const InterfaceLanguageScope scope(c.language);
        ScrollCaptureHarness h;
        h.begin();
        ASSERT_NO_FATAL_FAILURE(h.keepAStepThenJumpPastTheRegion());
        h.time.advance(0.4);
        ScrollCaptureControlWindow* panel = h.controller->controlWindow();
        const QString said = QString::fromUtf8(c.said);
        ASSERT_EQ(panel->status(), said);
        EXPECT_TRUE(statusReadWhole(*panel)) << panel->height();
        EXPECT_GT(panel->height(), ScrollCaptureControlWindow::panelHeight) << "the panel grew for the word";
        // Well past the ordinary 3 idle seconds: still capturing, the word still whole on the panel.
        h.time.advance(6.0);
        EXPECT_FALSE(h.finished);
        EXPECT_TRUE(panel->status().startsWith(said + QLatin1Char('\n'))) << panel->status().toStdString();
        EXPECT_TRUE(statusReadWhole(*panel));
        if (c.scrollsBack) {
            // Back up to 100 rows below the last kept frame: joined.
            h.offset -= 300;
            h.monitor->scroll(120, 0, h.regionCentreNative());
            h.time.advance(0.5);
            EXPECT_EQ(h.controller->frameCount(), 3);
            EXPECT_EQ(panel->height(), ScrollCaptureControlWindow::panelHeight);
            h.time.advance(4.0);
            ASSERT_TRUE(h.finished && *h.finished);
            const QImage saved = QImage(**h.finished).convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(saved == h.page.copy(0, 0, 300, 300 + 180)) << saved.height();
        } else {
            // 10 s from the last scroll (at 0.6 s): not at 9.9 s, by the first tick after 10 s.
            h.time.advance(3.3);
            EXPECT_FALSE(h.finished);
            h.time.advance(0.9);
            ASSERT_TRUE(h.finished && *h.finished);
            EXPECT_EQ(savedSize(**h.finished), QSize(300, 300 + 80));
        }
    }
}
