#include "CaptureHarness.h"

#include <QuorlinApp/Capture/ScrollCaptureCommand.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureController.h>

#include <gtest/gtest.h>

namespace {

struct FinishRecord {
    QStringList calls;
};

void recordInto(ScrollCaptureCommand& command, FinishRecord& record)
{
    command.hooks.refreshRecentCapturesNowAndSoon
        = [&](const std::optional<QUrl>& file) { record.calls << QStringLiteral("refresh ") + file->fileName(); };
    command.hooks.runOCR = [&](const QUrl&) { record.calls << QStringLiteral("ocr"); };
    command.hooks.pinImage = [&](const QUrl&) { record.calls << QStringLiteral("pin"); };
    command.hooks.openAnnotationEditor = [&](const QUrl&, bool temporary) {
        record.calls << (temporary ? QStringLiteral("editor temporary") : QStringLiteral("editor kept"));
    };
}

} // namespace

TEST(ScrollCaptureCommand, TheFinishFollowsThePostActionAndTheEditorDeletesOnlyItsOwnCapture)
{
    struct Case {
        ScreenshotPostAction action;
        QStringList calls;
    };
    const QString refresh = QStringLiteral("refresh shot.png");
    const Case cases[] = {
        { ScreenshotPostAction::none, { refresh, "editor kept" } },
        { ScreenshotPostAction::ocr, { refresh, "ocr", "editor kept" } },
        { ScreenshotPostAction::pin, { refresh, "pin", "editor kept" } },
        { ScreenshotPostAction::annotate, { refresh, "editor temporary" } },
        { ScreenshotPostAction::both, { refresh, "ocr", "pin", "editor kept" } },
    };
    for (const Case& c : cases) {
        CaptureHarness h;
        ScrollCaptureCommand& command = h.commands.scrollCapture();
        FinishRecord record;
        recordInto(command, record);
        h.settings.setScreenshotPostAction(c.action);
        command.scrollFinished(QStringLiteral("/tmp/shot.png"));
        EXPECT_EQ(record.calls, c.calls) << int(c.action);
    }
}

TEST(ScrollCaptureCommand, OnlyAScreenshotSelectionStartsACaptureAndTheOverlaysReturnAtItsEnd)
{
    CaptureHarness h;
    ScrollCaptureCommand& command = h.commands.scrollCapture();
    FinishRecord record;
    recordInto(command, record);
    ScrollCaptureController::Environment quiet;
    quiet.schedule = [](double, QObject*, std::function<void()>) {};
    command.hooks.makeController = [&](ScrollCaptureSettingsProviding& provider) {
        return std::make_unique<ScrollCaptureController>(provider, quiet);
    };
    QScreen* screen = QGuiApplication::primaryScreen();

    for (const auto& kind : { SelectionResult::Kind::video(), SelectionResult::Kind::qrText(QStringLiteral("x")) }) {
        command.scrollCompletion(screen, SelectionResult::region(QRectF(10, 10, 200, 200), kind, 0),
            h.suppression.beginPointerOverlaySuppression());
        EXPECT_EQ(command.controller(), nullptr);
        EXPECT_EQ(h.suppression.depth(), 0);
    }

    command.scrollCompletion(screen,
        SelectionResult::region(QRectF(10, 10, 200, 200), SelectionResult::Kind::screenshot(), 0),
        h.suppression.beginPointerOverlaySuppression());
    ASSERT_NE(command.controller(), nullptr);
    EXPECT_EQ(h.suppression.depth(), 1);
    // Nothing grabbed: the capture ends without a file, and without a message.
    command.controller()->cancel();
    EXPECT_EQ(command.controller(), nullptr);
    EXPECT_EQ(h.suppression.depth(), 0);
    EXPECT_TRUE(record.calls.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The screen-reading check comes first, with the scrolling capture's own texts: refused, no
// selection opens and the overlays stay; allowed, the selection opens with the overlays away.
TEST(ScrollCaptureCommand, TheSelectionOpensOnlyWhenTheScreenCanBeRead)
{
    CaptureHarness h;
    h.screenAccess.granted = false;
    h.commands.captureScrollArea();
    EXPECT_EQ(h.screenAccess.asked, 1);
    EXPECT_EQ(h.screenAccess.message, ScrollCaptureCommand::permissionMessage());
    EXPECT_TRUE(h.selectors().isEmpty());
    EXPECT_EQ(h.suppression.depth(), 0);

    h.screenAccess.granted = true;
    h.commands.captureScrollArea();
    EXPECT_EQ(h.screenAccess.asked, 2);
    EXPECT_FALSE(h.selectors().isEmpty());
    EXPECT_EQ(h.suppression.depth(), 1);
    h.select(SelectionResult::cancelled());
    EXPECT_EQ(h.suppression.depth(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
