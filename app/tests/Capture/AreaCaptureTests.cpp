#include "CaptureHarness.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinRecordingKit/Countdown/CountdownView.h>

namespace {
const QRectF dragged(100, 200, 300, 150);
const QUrl capturedFile = QUrl::fromLocalFile(QStringLiteral("/tmp/Quorlin Shot 2024-05-01 10.00.00.000.png"));
} // namespace

TEST(AreaCapture, CommandHidesTheOverlaysAndOpensOneSelectorPerDisplay)
{
    CaptureHarness h;
    ASSERT_TRUE(h.overlaysShown());
    h.commands.captureScreenshotArea();
    EXPECT_EQ(h.suppression.depth(), 1);
    EXPECT_FALSE(h.overlaysShown());
    const QList<RegionSelectorWindow*> open = h.selectors();
    ASSERT_EQ(open.size(), QGuiApplication::screens().size());
    for (RegionSelectorWindow* window : open)
        EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(h.pending.hasOpenSelector());

    // The frozen pictures are taken before the selectors map over the displays (a bare desktop
    // then comes out as it looks), one per display and no more later.
    EXPECT_EQ(h.grabs, open.size());
    h.run(0);
    EXPECT_EQ(h.grabs, open.size());
}

TEST(AreaCapture, PicksCopyTheirTextAndSayWhatWasCopied)
{
    const QString forty = QString(40, QLatin1Char('a'));
    const QString fortyOne = forty + QLatin1Char('b');
    const struct Case {
        const char* name;
        SelectionResult::Kind kind;
        QString toast;
    } cases[] = {
        { "colour", SelectionResult::Kind::pickColor(QStringLiteral("#1E90FF"), QColor(30, 144, 255)),
            QStringLiteral("Color #1E90FF copied") },
        { "code of 40 characters", SelectionResult::Kind::qrText(forty), QStringLiteral("QR text copied: ") + forty },
        { "code of 41 characters", SelectionResult::Kind::qrText(fortyOne),
            QStringLiteral("QR text copied: ") + forty + QStringLiteral("…") },
        { "markup stays text", SelectionResult::Kind::qrText(QStringLiteral("<b>x</b>")),
            QStringLiteral("QR text copied: <b>x</b>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureHarness h;
        h.commands.captureScreenshotArea();
        h.select(SelectionResult::region(QRectF(), c.kind, 0));
        EXPECT_TRUE(h.selectors().isEmpty());
        EXPECT_EQ(h.copied, QStringList { c.kind.text }) << "the whole text is copied";
        EXPECT_EQ(h.toasts, QStringList { c.toast });
        EXPECT_EQ(h.suppression.depth(), 0);
        EXPECT_TRUE(h.overlaysShown());
        EXPECT_TRUE(h.engineCalls.empty());
        EXPECT_EQ(h.settings.screenshotDisplayID(), DisplayIdentity::displayID(QGuiApplication::screens().first()));
    }
}

TEST(AreaCapture, ToastsSpeakKorean)
{
    setPreferredAppLanguage(AppLanguage::korean);
    EXPECT_EQ(AreaCaptureCommand::colorCopiedMessage(QStringLiteral("#000000")), QStringLiteral("색상 #000000 복사됨"));
    EXPECT_EQ(AreaCaptureCommand::codeCopiedMessage(QStringLiteral("hi")), QStringLiteral("QR 텍스트 복사됨: hi"));
    EXPECT_EQ(AreaScreenshot::captureFailedMessage(), QStringLiteral("캡쳐에 실패했습니다"));
    setPreferredAppLanguage(AppLanguage::english);
}

TEST(AreaCapture, CodeTextIsCutAfterFortyCharactersAsTheReaderCountsThem)
{
    // An accented letter written as two code points, and an emoji outside the basic plane, each
    // count as one character.
    const QString accented = QStringLiteral("e\u0301");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString text;
    for (int i = 0; i < 20; ++i)
        text += accented + emoji;
    EXPECT_EQ(AreaCaptureCommand::shownCodeText(text), text);
    EXPECT_EQ(AreaCaptureCommand::shownCodeText(text + QLatin1Char('x')), text + QStringLiteral("…"));
    EXPECT_EQ(AreaCaptureCommand::shownCodeText(QString()), QString());
}

TEST(AreaCapture, ScreenshotIsTakenOnceAfterTheWaitWithTheModeRestoredBeforeTheOverlays)
{
    CaptureHarness h;
    h.settings.setMode(OverlayMode::spotlight);
    h.settings.setScreenshotNaming(ScreenshotNamingMode::withApp);
    h.commands.captureScreenshotArea();
    h.select(SelectionResult::region(dragged, SelectionResult::Kind::screenshot(), 0));

    EXPECT_TRUE(h.selectors().isEmpty());
    EXPECT_TRUE(h.engineCalls.empty()) << "the windows get 0.16 s to leave the screen first";
    EXPECT_EQ(h.suppression.depth(), 1);
    ASSERT_EQ(h.run(0.16), 1);
    ASSERT_EQ(h.engineCalls.size(), 1u);
    EXPECT_EQ(h.engineCalls.front().rect, dragged);
    EXPECT_TRUE(h.engineCalls.front().includeAppName);
    EXPECT_TRUE(h.modesApplied.empty());

    h.settings.setMode(OverlayMode::none);
    h.engineCalls.front().completion(capturedFile);
    ASSERT_FALSE(h.modesApplied.empty());
    EXPECT_EQ(h.modesApplied.front().mode, OverlayMode::spotlight) << "the mode from before the capture";
    EXPECT_EQ(h.modesApplied.front().suppressionDepth, 1) << "the overlays come back only after the mode";
    EXPECT_EQ(h.suppression.depth(), 0);
    EXPECT_TRUE(h.overlaysShown());
    // The default post-action opens the annotation editor (here over no readable file: nothing
    // opens) instead of naming the file in a toast.
    EXPECT_TRUE(h.toasts.isEmpty());
    EXPECT_EQ(h.engineCalls.size(), 1u);
    EXPECT_EQ(h.run(0.16), 0);
}

TEST(AreaCapture, ScreenshotStartsAtOnceWherePicturesLeaveOutOurWindows)
{
    CaptureHarness h;
    h.picturesLeaveOutOwnWindows = true;
    h.settings.setMode(OverlayMode::spotlight);
    h.commands.captureScreenshotArea();
    h.select(SelectionResult::region(dragged, SelectionResult::Kind::screenshot(), 0));

    ASSERT_EQ(h.engineCalls.size(), 1u) << "nothing waits for our windows to leave the screen";
    EXPECT_EQ(h.engineCalls.front().rect, dragged);
    EXPECT_FALSE(h.overlaysShown()) << "the live windows are out of sight all the same";
    EXPECT_EQ(h.run(0.16), 0);
    h.engineCalls.front().completion(capturedFile);
    ASSERT_FALSE(h.modesApplied.empty());
    EXPECT_EQ(h.modesApplied.front().mode, OverlayMode::spotlight);
    EXPECT_EQ(h.suppression.depth(), 0);
    EXPECT_TRUE(h.overlaysShown());
}

// Without a file the toast says why: no image at all, or an image that only reached the clipboard.
TEST(AreaCapture, EngineWithoutFileSaysCaptureFailedAndGivesTheOverlaysBack)
{
    const struct Case {
        const char* name;
        std::optional<CaptureFileFailure> unsaved;
        const char* toast;
    } cases[] = {
        { "no image", std::nullopt, "Capture failed" },
        { "a full disk",
            CaptureFileFailure { CaptureFileFailure::Reason::diskFull, QStringLiteral("No space left on device") },
            "Copied to the clipboard only; the file could not be saved: the disk is full" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureHarness h;
        h.fileFailure = c.unsaved;
        h.commands.captureScreenshotArea();
        h.select(SelectionResult::region(dragged, SelectionResult::Kind::screenshot(), 0));
        h.run(0.16);
        ASSERT_EQ(h.engineCalls.size(), 1u);
        h.engineCalls.front().completion(std::nullopt);
        EXPECT_EQ(h.toasts, QStringList { QString::fromUtf8(c.toast) });
        EXPECT_EQ(h.suppression.depth(), 0);
        EXPECT_TRUE(h.overlaysShown());
        ASSERT_FALSE(h.modesApplied.empty());
    }
}

TEST(AreaCapture, EveryWayOutOfTheCommandReturnsTheSuppression)
{
    const struct Case {
        const char* name;
        std::function<void(CaptureHarness&)> leave;
        QStringList toasts;
    } cases[] = {
        { "Escape in the selector", [](CaptureHarness& h) { h.select(SelectionResult::cancelled()); }, {} },
        { "Escape through the pending-capture path",
            [](CaptureHarness& h) {
                EXPECT_TRUE(h.pending.cancelPendingCapturePreparation());
                EXPECT_TRUE(h.selectors().isEmpty());
            },
            { QStringLiteral("Cancelled") } },
        { "a second area command replaces the first selection",
            [](CaptureHarness& h) {
                h.commands.captureScreenshotArea();
                EXPECT_EQ(h.suppression.depth(), 1);
                h.select(SelectionResult::cancelled());
            },
            {} },
        { "a recording request",
            [](CaptureHarness& h) { h.select(SelectionResult::region(dragged, SelectionResult::Kind::video(), 5)); },
            {} },
        { "the delayed screenshot's countdown is cancelled",
            [](CaptureHarness& h) {
                h.select(SelectionResult::region(dragged, SelectionResult::Kind::screenshot(), 5));
                EXPECT_EQ(h.suppression.depth(), 1);
                EXPECT_TRUE(h.pending.cancelPendingCapturePreparation());
                EXPECT_EQ(h.commands.areaScreenshot().countdownWindow(), nullptr);
            },
            { QStringLiteral("Cancelled") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureHarness h;
        h.commands.captureScreenshotArea();
        c.leave(h);
        EXPECT_EQ(h.suppression.depth(), 0);
        EXPECT_TRUE(h.overlaysShown());
        EXPECT_EQ(h.toasts, c.toasts);
        EXPECT_FALSE(h.pending.hasPendingPreparation());
        h.run(0.16);
        EXPECT_TRUE(h.engineCalls.empty());
    }
}

TEST(AreaCapture, CtrlHeldScreenshotCountsFiveSecondsOnTheDisplayFirst)
{
    CaptureHarness h;
    struct Made {
        QScreen* screen;
        int seconds;
    };
    std::vector<Made> made;
    std::vector<std::function<void()>> finishSteps;
    h.commands.areaScreenshot().hooks.makeCountdown = [&](QScreen* screen, int seconds,
                                                          std::function<void()> onFinish) {
        made.push_back({ screen, seconds });
        auto* window = new CountdownOverlayWindow(screen, seconds, std::move(onFinish));
        window->view()->setScheduler([&](double, std::function<void()> fn) { finishSteps.push_back(std::move(fn)); });
        return window;
    };
    h.commands.captureScreenshotArea();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRectF onScreen = ScreenCoordinates::fromQt(QRectF(screen.center() - QPoint(50, 50), QSizeF(100, 100)));
    h.select(SelectionResult::region(onScreen, SelectionResult::Kind::screenshot(), 5));

    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front().screen, QGuiApplication::primaryScreen());
    EXPECT_EQ(made.front().seconds, 5);
    CountdownOverlayWindow* countdown = h.commands.areaScreenshot().countdownWindow();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_TRUE(h.pending.hasPendingPreparation());
    EXPECT_EQ(h.suppression.depth(), 1) << "the overlays stay hidden while counting";
    EXPECT_TRUE(h.run(0.16) == 0 && h.engineCalls.empty());

    for (int i = 0; i < 5; ++i)
        countdown->view()->tick();
    ASSERT_EQ(finishSteps.size(), 1u);
    finishSteps.front()();
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_FALSE(h.pending.hasPendingPreparation());
    EXPECT_EQ(h.suppression.depth(), 1);
    ASSERT_EQ(h.run(0.16), 1);
    ASSERT_EQ(h.engineCalls.size(), 1u);
    EXPECT_EQ(h.engineCalls.front().rect, onScreen);
    h.engineCalls.front().completion(capturedFile);
    EXPECT_EQ(h.suppression.depth(), 0);
    EXPECT_EQ(h.commands.areaScreenshot().countdownWindow(), countdown) << "kept after it finished";
}

TEST(AreaCapture, CountdownGoesToTheDisplayHoldingTheRectanglesCentre)
{
    // Two displays side by side (y-up points), the right one the main display.
    const QList<QRectF> frames { QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080) };
    const struct Case {
        const char* name;
        QRectF rect;
        qsizetype mainIndex;
        qsizetype expected;
    } cases[] = {
        { "across both, centre on the right", QRectF(1800, 100, 600, 400), 0, 1 },
        { "across both, centre on the left", QRectF(1000, 100, 1000, 400), 1, 0 },
        { "centre on the shared edge belongs to the right", QRectF(1820, 100, 200, 100), 0, 1 },
        { "centre on no display: the main one", QRectF(5000, 5000, 10, 10), 1, 1 },
        { "no main display: the first", QRectF(5000, 5000, 10, 10), -1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaScreenshot::countdownDisplayIndex(frames, c.mainIndex, c.rect), c.expected) << c.name;
    EXPECT_EQ(AreaScreenshot::countdownDisplayIndex({}, -1, QRectF(0, 0, 10, 10)), -1);
}

TEST(AreaCapture, SelectorsGoWithoutPicturesWhenTheScreenCannotBeRead)
{
    CaptureHarness h;
    h.commands.selectorBackgrounds().hooks.hasScreenCaptureAccess = [] { return false; };
    h.commands.captureScreenshotArea();
    h.run(0);
    EXPECT_EQ(h.grabs, 0);
    EXPECT_FALSE(h.selectors().isEmpty()) << "the selection works all the same";
}
