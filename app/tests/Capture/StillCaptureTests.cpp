// The full-display and window captures and the windows a capture file opens, over the capture
// commands with the engine, timers and toasts recorded.
#include "CaptureHarness.h"

#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinApp/Capture/FullScreenshot.h>
#include <QuorlinApp/Capture/ScrollCaptureCommand.h>
#include <QuorlinApp/Capture/WindowScreenshot.h>
#include <QuorlinCaptureKit/Pins/PinnedImageWindow.h>
#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace {

struct StillCapture : ::testing::Test {
    CaptureHarness h;
    QStringList followUps;

    // The displays given to the engine, in order.
    QList<const QScreen*> captured() const
    {
        QList<const QScreen*> screens;
        for (const CaptureHarness::ScreenCall& call : h.screenCalls)
            screens << call.screen;
        return screens;
    }

    void SetUp() override
    {
        ScreenshotPostActions::Hooks& post = h.commands.postActions().hooks;
        post.recognizeText = [this](const QUrl& file, std::function<void(std::optional<QString>)> done) {
            followUps << QStringLiteral("ocr ") + file.fileName();
            done(std::nullopt);
        };
        CaptureFileWindows::Hooks& files = h.commands.fileWindows().hooks;
        files.openAudioTrim = [this](const QUrl& file) { followUps << QStringLiteral("audio ") + file.fileName(); };
        files.openVideoTrim = [this](const QUrl& file) { followUps << QStringLiteral("video ") + file.fileName(); };
    }
};

} // namespace

TEST(ScreenshotScreenChoice, PointerThenPanelThenLastThenStatusThenMainThenFirst)
{
    FullScreenshot::ScreenChoice base;
    base.frames = { QRect(0, 0, 100, 100), QRect(100, 0, 100, 100), QRect(200, 0, 100, 100) };
    base.displayIDs = { 11, 22, 33 };
    struct Case {
        const char* label;
        std::optional<QPoint> pointer;
        int panel;
        quint32 last;
        int status;
        int main;
        int chosen;
    };
    const Case cases[] = {
        { "pointer", QPoint(150, 50), 2, 33, 2, 2, 1 },
        { "panel", QPoint(900, 900), 2, 11, 1, 1, 2 },
        { "last captured", std::nullopt, -1, 33, 1, 1, 2 },
        { "unknown last captured", std::nullopt, -1, 99, 1, 2, 1 },
        { "status handle", std::nullopt, -1, 0, 1, 2, 1 },
        { "main", std::nullopt, -1, 0, -1, 2, 2 },
        { "first", std::nullopt, -1, 0, -1, -1, 0 },
    };
    for (const Case& c : cases) {
        FullScreenshot::ScreenChoice choice = base;
        choice.pointer = c.pointer;
        choice.capturePanel = c.panel;
        choice.lastDisplayID = c.last;
        choice.statusItem = c.status;
        choice.main = c.main;
        EXPECT_EQ(FullScreenshot::chooseScreenshotScreen(choice), c.chosen) << c.label;
    }
    EXPECT_EQ(FullScreenshot::chooseScreenshotScreen({}), -1);
}

TEST_F(StillCapture, FullCaptureHidesOurWindowsInOrderAndBringsBackThoseStillOpen)
{
    QWidget panel;
    auto palette = std::make_unique<QWidget>();
    QWidget hud;
    panel.show();
    palette->show();
    for (OverlayWindow* overlay : h.windows.overlayWindows())
        overlay->show();
    h.commands.hooks.capturePanelWindow = [&]() -> QWidget* { return &panel; };
    h.commands.hooks.toolWindows = [&] { return QList<QWidget*> { palette.get(), &hud }; };

    QList<QWidget*> expected { &panel, palette.get() };
    for (OverlayWindow* overlay : h.windows.overlayWindows())
        expected << overlay;
    // The hidden HUD is not in the list; neither are the magnifiers nobody showed.
    EXPECT_EQ(h.commands.collectOverlayWindows(), expected);

    h.settings.setMode(OverlayMode::spotlight);
    h.settings.setScreenshotPostAction(ScreenshotPostAction::both);
    h.commands.fullScreenshot().performFullScreenshot(QGuiApplication::primaryScreen(), {});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(palette->isVisible());
    ASSERT_EQ(h.run(FullScreenshot::captureDelay), 1);
    ASSERT_EQ(captured(), QList<const QScreen*> { QGuiApplication::primaryScreen() });

    // The palette is closed for good while the engine works: it is not brought back.
    palette.reset();
    h.settings.setMode(OverlayMode::none);
    h.screenCalls.front().completion(QUrl::fromLocalFile(QStringLiteral("/nowhere/shot.png")));
    EXPECT_TRUE(panel.isVisible());
    ASSERT_FALSE(h.modesApplied.empty());
    EXPECT_EQ(h.modesApplied.back().mode, OverlayMode::spotlight);
    // "both": the text first, then the pin (which finds no image there and opens nothing).
    EXPECT_EQ(followUps, QStringList { "ocr shot.png" });
    EXPECT_TRUE(h.commands.fileWindows().pinnedImageWindows().isEmpty());
}

TEST_F(StillCapture, AFailedFullCaptureSaysNothingAndNoDisplayIsToasted)
{
    h.commands.captureScreenshotFull();
    ASSERT_EQ(h.run(FullScreenshot::captureDelay), 1);
    h.screenCalls.front().completion(std::nullopt);
    EXPECT_TRUE(h.toasts.isEmpty());
    EXPECT_EQ(h.settings.screenshotDisplayID(), DisplayIdentity::displayID(captured().front()));

    h.commands.fullScreenshot().hooks.screens = [] { return QList<QScreen*>(); };
    h.commands.fullScreenshot().hooks.mainScreen = [] { return nullptr; };
    h.commands.captureScreenshotFull();
    EXPECT_EQ(h.toasts, QStringList { "No display available to capture." });
    EXPECT_EQ(captured().size(), 1);
}

TEST_F(StillCapture, FullCaptureFromThePanelCapturesTheClickedDisplayWhateverTheSelection)
{
    for (SelectionResult::Kind::Case kind :
        { SelectionResult::Kind::Case::screenshot, SelectionResult::Kind::Case::pickColor }) {
        h.screenCalls.clear();
        h.commands.captureScreenshotFullFromPanel();
        EXPECT_TRUE(h.suppression.isSuppressed());
        SelectionResult::Kind picked;
        picked.value = kind;
        h.select(SelectionResult::region(QRectF(10, 10, 5, 5), picked, 0));
        ASSERT_EQ(h.run(FullScreenshot::captureDelay), 1);
        EXPECT_EQ(captured().size(), 1);
        // The overlays stay away until the capture is over.
        EXPECT_TRUE(h.suppression.isSuppressed());
        h.screenCalls.front().completion(std::nullopt);
        EXPECT_FALSE(h.suppression.isSuppressed());
    }
    h.commands.captureScreenshotFullFromPanel();
    h.select(SelectionResult());
    EXPECT_FALSE(h.suppression.isSuppressed());
    EXPECT_EQ(h.run(FullScreenshot::captureDelay), 0);
}

TEST_F(StillCapture, OnePickerAtATimeAndAPickCapturesThatWindow)
{
    WindowScreenshot::Hooks& hooks = h.commands.windowScreenshot().hooks;
    int made = 0;
    hooks.makePicker = [&](auto onPick, auto onCancel) {
        ++made;
        WindowCapturePickerModel::Environment quiet;
        return new WindowCapturePickerWindow(new WindowCapturePickerModel(onPick, onCancel, quiet));
    };
    h.screenAccess.granted = false;
    h.commands.captureScreenshotWindowFromPanel();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(h.screenAccess.asked, 1);
    EXPECT_EQ(h.screenAccess.message, WindowScreenshot::permissionMessage());

    h.screenAccess.granted = true;
    h.commands.captureScreenshotWindowFromPanel();
    QPointer<WindowCapturePickerWindow> first = h.commands.windowScreenshot().windowCapturePickerWindow();
    ASSERT_TRUE(first);
    h.commands.captureScreenshotWindowFromPanel();
    QPointer<WindowCapturePickerWindow> second = h.commands.windowScreenshot().windowCapturePickerWindow();
    EXPECT_EQ(made, 2);
    EXPECT_NE(first, second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    WindowCapturePickerItem item;
    item.id = 77;
    item.window.id = 77;
    item.displayID = 5;
    item.appName = QStringLiteral("Editor");
    second->model().onPick(item);
    EXPECT_EQ(h.commands.windowScreenshot().windowCapturePickerWindow(), nullptr);
    ASSERT_EQ(h.windowCalls.size(), 1u);
    EXPECT_EQ(h.windowCalls.front().window, 77u);
    EXPECT_EQ(h.windowCalls.front().appName, QStringLiteral("Editor"));
    EXPECT_EQ(h.settings.screenshotDisplayID(), 5u);

    h.windowCalls.front().completion(std::nullopt);
    EXPECT_EQ(h.toasts, QStringList { "Window capture failed" });
}

TEST_F(StillCapture, PinsOpenFromImageFilesAndLeaveTheirListWhenClosed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));

    h.commands.pinImage(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(h.commands.fileWindows().pinnedImageWindows().isEmpty());
    h.commands.pinImage(QUrl::fromLocalFile(file));
    h.commands.pinImage(QUrl::fromLocalFile(file));
    const QList<PinnedImageWindow*> pins = h.commands.fileWindows().pinnedImageWindows();
    ASSERT_EQ(pins.size(), 2);
    EXPECT_TRUE(pins.at(0)->isVisible());
    EXPECT_EQ(pins.at(0)->size(), QSize(200, 100));
    pins.at(0)->closeWindow();
    EXPECT_EQ(h.commands.fileWindows().pinnedImageWindows(), QList<PinnedImageWindow*> { pins.at(1) });
}

TEST_F(StillCapture, TrimOpensTheAudioEditorForAudioFilesInAnyCase)
{
    for (const char* name : { "x.MP3", "memo.m4a", "a.Wav", "b.aac", "clip.mp4", "movie.mov" })
        h.commands.openTrim(QUrl::fromLocalFile(QStringLiteral("/tmp/") + QLatin1String(name)));
    EXPECT_EQ(followUps,
        (QStringList {
            "audio x.MP3", "audio memo.m4a", "audio a.Wav", "audio b.aac", "video clip.mp4", "video movie.mov" }));
}

// Whatever the kind of capture, a picture whose file the folder could not take (a full disk, a
// read-only folder) is told the same way: it is on the clipboard alone, and why, in plain words.
TEST(StillCaptureKinds, EveryKindSaysAPictureReachedOnlyTheClipboardAndWhy)
{
    const QRectF dragged(100, 100, 300, 200);
    const struct Kind {
        const char* name;
        // Runs the capture up to the engine's answer, which it gives without a file.
        std::function<void(CaptureHarness&, const CaptureFileFailure&)> run;
    } kinds[] = {
        { "area",
            [&dragged](CaptureHarness& h, const CaptureFileFailure&) {
                h.commands.captureScreenshotArea();
                h.select(SelectionResult::region(dragged, SelectionResult::Kind::screenshot(), 0));
                h.run(AreaScreenshot::captureDelay);
                ASSERT_EQ(h.engineCalls.size(), 1u);
                h.engineCalls.front().completion(std::nullopt);
            } },
        { "full display",
            [](CaptureHarness& h, const CaptureFileFailure&) {
                h.commands.captureScreenshotFull();
                ASSERT_EQ(h.run(FullScreenshot::captureDelay), 1);
                ASSERT_EQ(h.screenCalls.size(), 1u);
                h.screenCalls.front().completion(std::nullopt);
            } },
        { "window",
            [](CaptureHarness& h, const CaptureFileFailure&) {
                WindowCapturePickerItem item;
                item.window.id = 77;
                h.commands.windowScreenshot().performWindowScreenshot(item);
                ASSERT_EQ(h.windowCalls.size(), 1u);
                h.windowCalls.front().completion(std::nullopt);
            } },
        { "scrolling",
            [](CaptureHarness& h, const CaptureFileFailure& failure) {
                h.commands.scrollCapture().scrollFinished(std::nullopt, failure);
            } },
    };
    const struct Folder {
        const char* name;
        CaptureFileFailure failure;
        const char* toast;
    } folders[] = {
        { "full disk", { CaptureFileFailure::Reason::diskFull, QStringLiteral("No space left on device") },
            "Copied to the clipboard only; the file could not be saved: the disk is full" },
        { "read-only folder", { CaptureFileFailure::Reason::folderReadOnly, QStringLiteral("Read-only file system") },
            "Copied to the clipboard only; the file could not be saved: the folder cannot be written to" },
    };
    for (const Kind& kind : kinds) {
        for (const Folder& folder : folders) {
            SCOPED_TRACE(std::string(kind.name) + ", " + folder.name);
            CaptureHarness harness;
            harness.fileFailure = folder.failure;
            kind.run(harness, folder.failure);
            EXPECT_EQ(harness.toasts, QStringList { QString::fromUtf8(folder.toast) });
        }
    }
}
