// The windows the teacher works in (the session replay, the annotation editor) among other
// programs' windows, on a real X server with its window manager: outside presenting and drawing
// they are ordinary windows, and another program's window activated over them lies on top; while
// presenting or drawing they lie above the stage and the canvas, and above that program's window
// too, however often it is activated. A window open as presenting starts takes that rank, and
// leaves it when presenting ends; one opened while drawing leaves it when drawing ends. The screen
// is checked where the two windows overlap.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/App/CaptureStartup.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Lecture/WindowCommands.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include "App/DesktopProbe.h"
#include "DeckFixtures.h"
#include "ForeignPictureWindow.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

const QColor rankOtherColour(230, 20, 230);

// Whether the screen shows the window's own pixel at the global point.
bool rankShowsOwnPixel(QWidget* window, const QPoint& global)
{
    if (!window || !window->isVisible())
        return false;
    const QImage own = window->grab().toImage();
    const QPoint local = window->mapFromGlobal(global);
    if (own.isNull() || !window->rect().contains(local))
        return false;
    const QPoint ownPixel(local.x() * own.width() / window->width(), local.y() * own.height() / window->height());
    return X11Test::colourNear(X11Test::screenPixel(global), own.pixelColor(ownPixel), 24);
}

bool rankShowsOther(const QPoint& global)
{
    return X11Test::colourNear(X11Test::screenPixel(global), rankOtherColour, 24);
}

// What the teacher has open: a deck, a picture for the editor, the running application, and
// another program's window in the middle of the display, where our windows open.
struct RankDesk {
    QTemporaryDir dir;
    QString board;
    AppDelegate delegate;

    bool prepare()
    {
        if (!dir.isValid())
            return false;
        const QString deck = dir.filePath(QStringLiteral("deck.pdf"));
        DeckFixtures::Page page;
        page.size = QSizeF(960, 540);
        page.fill = QColor(30, 160, 60);
        if (!DeckFixtures::writeFile(deck, DeckFixtures::pdf({ page, page })))
            return false;
        board = dir.filePath(QStringLiteral("Rank Board.png"));
        QImage picture(480, 320, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 200));
        if (!picture.save(board))
            return false;
        delegate.applicationDidFinishLaunching();
        delegate.settings()->setLanguage(AppLanguage::english);
        delegate.settings()->setLectureTheme(LectureTheme::slideDeck);
        SlideDeckLoader* loader = delegate.settings()->slideDeckLoader();
        QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
        loader->load(QUrl::fromLocalFile(deck));
        return loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs);
    }

    // The mode's surface once it is on the screen (none for no mode).
    QWidget* surface(OverlayMode mode)
    {
        if (mode == OverlayMode::presentation)
            return delegate.presentation().presentationModeWindow();
        if (mode == OverlayMode::draw)
            return delegate.modeController().controlDrawingWindow();
        return nullptr;
    }

    bool enter(OverlayMode mode)
    {
        delegate.settings()->setBlackboardPageIndex(0);
        delegate.settings()->setMode(mode);
        if (mode == OverlayMode::none)
            return QuorlinTest::waitUntil([&] {
                return (!surface(OverlayMode::presentation) || !surface(OverlayMode::presentation)->isVisible())
                    && (!surface(OverlayMode::draw) || !surface(OverlayMode::draw)->isVisible());
            });
        return QuorlinTest::waitUntil([&] { return surface(mode) && surface(mode)->isVisible(); })
            && QTest::qWaitForWindowExposed(surface(mode), QuorlinTest::loadedMachineCeilingMs);
    }
};

struct RankOpening {
    const char* name;
    std::function<QWidget*()> open;
};

} // namespace

TEST(WorkWindowsRankX11, OtherProgramsCoverOurWindowsOutsideALessonAndNeverDuringOne)
{
    QUORLIN_REQUIRE_X11();
    RankDesk desk;
    ASSERT_TRUE(desk.prepare());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint centre = screen->availableGeometry().center();
    // The pointer rests on the display where our windows open.
    ASSERT_TRUE(X11Test::movePointerTo(centre.x() - 300, centre.y()));

    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(rankOtherColour);
    ForeignPictureWindow other(centre - QPoint(150, 100), picture, ForeignPictureWindow::Kind::managed,
        QStringLiteral("Other Program"));
    ASSERT_TRUE(other.isReady());
    const DesktopProbe probe;
    QStringList otherWindow;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        otherWindow = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Other Program$") });
        return otherWindow.size() == 1;
    }));
    // Where the two windows overlap: the middle of the other program's picture.
    const auto overlap = [&] {
        const QRect shown = probe.windowRect(otherWindow.first());
        return shown.isEmpty() ? centre : shown.center();
    };
    // The other program's window activated as a taskbar activates it; true once it has the focus.
    const auto activateOther = [&] {
        return probe.xdotool({ QStringLiteral("windowactivate"), otherWindow.first() }).has_value()
            && QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Other Program")); });
    };

    WindowCommands& commands = desk.delegate.windowCommands();
    CaptureFileWindows& files = desk.delegate.capture().captures().fileWindows();
    const RankOpening openings[] = {
        { "session replay",
            [&]() -> QWidget* {
                commands.openSessionReplay();
                return commands.sessionReplayWindow();
            } },
        { "annotation editor",
            [&]() -> QWidget* {
                files.openAnnotationEditor(QUrl::fromLocalFile(desk.board), false);
                return files.annotationEditorWindows().isEmpty() ? nullptr : files.annotationEditorWindows().last();
            } },
    };
    const auto keptAbove = [](QWidget* window) {
        return window && window->windowHandle() && WindowStackingService::shared().isKeptAbove(window->windowHandle());
    };

    for (const RankOpening& opening : openings) {
        SCOPED_TRACE(opening.name);
        QPointer<QWidget> window = opening.open();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window && window->isActiveWindow(); }))
            << "it opened without the keyboard";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return rankShowsOwnPixel(window, overlap()); }))
            << "it did not open in front";

        // Outside a lesson: an ordinary window, under the program activated over it.
        ASSERT_TRUE(activateOther());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return rankShowsOther(overlap()); }))
            << "the other program's window stays under ours";
        EXPECT_FALSE(keptAbove(window));

        // Presenting starts while it is open: it comes over the stage and the other program.
        ASSERT_TRUE(desk.enter(OverlayMode::presentation));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return rankShowsOwnPixel(window, overlap()); }))
            << "it lies under the stage or the other program while presenting";
        ASSERT_TRUE(activateOther());
        QTest::qWait(600);
        EXPECT_TRUE(rankShowsOwnPixel(window, overlap())) << "the other program came over it while presenting";
        EXPECT_TRUE(keptAbove(window));

        // Presenting ends: it is an ordinary window again.
        ASSERT_TRUE(desk.enter(OverlayMode::none));
        ASSERT_TRUE(activateOther());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return rankShowsOther(overlap()); }))
            << "it stays above other programs after presenting";
        EXPECT_FALSE(keptAbove(window));
        window->close();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || !window->isVisible(); }));

        // Opened while drawing: over the canvas and the other program, until drawing ends.
        ASSERT_TRUE(desk.enter(OverlayMode::draw));
        window = opening.open();
        ASSERT_TRUE(window);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return window && window->isActiveWindow(); }))
            << "it opened over the canvas without the keyboard";
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return rankShowsOwnPixel(window, overlap()); }))
            << "it lies under the canvas";
        ASSERT_TRUE(activateOther());
        QTest::qWait(600);
        EXPECT_TRUE(rankShowsOwnPixel(window, overlap())) << "the other program came over it while drawing";
        ASSERT_TRUE(desk.enter(OverlayMode::none));
        ASSERT_TRUE(activateOther());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return rankShowsOther(overlap()); }))
            << "it stays above other programs after drawing";
        window->close();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || !window->isVisible(); }));
    }
    desk.delegate.applicationWillTerminate();
}

// Presenting, with another program's window hidden behind the stage (the one the teacher used
// last): an annotation editor opened over the stage has the keyboard; Ctrl+S asks where to save,
// and after Escape there the keyboard is the editor's again, never the hidden program's, the
// dialog holds it no longer, and a global shortcut acts while the editor is active. Three times.
TEST(WorkWindowsRankX11, TheKeyboardComesBackToTheEditorAfterItsSaveDialogWhilePresenting)
{
    QUORLIN_REQUIRE_X11();
    RankDesk desk;
    ASSERT_TRUE(desk.prepare());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint centre = screen->availableGeometry().center();
    ASSERT_TRUE(X11Test::movePointerTo(centre.x() - 300, centre.y()));

    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(rankOtherColour);
    ForeignPictureWindow other(centre + QPoint(200, 100), picture, ForeignPictureWindow::Kind::managed,
        QStringLiteral("Hidden Program"));
    ASSERT_TRUE(other.isReady());
    const DesktopProbe probe;
    QStringList otherWindow;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        otherWindow = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Hidden Program$") });
        return otherWindow.size() == 1;
    }));
    ASSERT_TRUE(probe.xdotool({ QStringLiteral("windowactivate"), otherWindow.first() }).has_value());
    ASSERT_TRUE(
        QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Hidden Program")); }));

    ASSERT_TRUE(desk.enter(OverlayMode::presentation));
    CaptureFileWindows& files = desk.delegate.capture().captures().fileWindows();
    HotkeyManager& hotkeys = desk.delegate.hotkeyManager();
    const auto selectorShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && QByteArray(window->metaObject()->className()) == "RegionSelectorWindow")
                return true;
        }
        return false;
    };
    const auto fileDialogShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qobject_cast<QFileDialog*>(window))
                return true;
        }
        return false;
    };

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        files.openAnnotationEditor(QUrl::fromLocalFile(desk.board), false);
        ASSERT_FALSE(files.annotationEditorWindows().isEmpty());
        QPointer<AnnotationEditorWindow> editor = files.annotationEditorWindows().last();
        const QString title = editor->windowTitle();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return editor && editor->isActiveWindow() && X11Test::focusedWindowTitleContains(title);
        })) << "the editor opened over the stage without the keyboard";

        pauseAsAPersonDoes();
        ASSERT_TRUE(X11Test::typeKeyCombination({ X11Test::Keycodes::controlKey }, X11Test::Keycodes::sKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(fileDialogShown)) << "Ctrl+S asked nothing";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return hotkeys.modeFlags().keyboardOwnedByDialog; }));
        QTest::qWait(300);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, X11Test::Keycodes::escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fileDialogShown(); }));

        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return editor && editor->isActiveWindow() && X11Test::focusedWindowTitleContains(title);
        })) << "the keyboard did not come back to the editor";
        EXPECT_FALSE(X11Test::focusedWindowTitleContains(QStringLiteral("Hidden Program")))
            << "the program behind the stage got the keyboard";
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !hotkeys.modeFlags().keyboardOwnedByDialog; }))
            << "the dialog still holds the keyboard";
        ASSERT_TRUE(editor);
        EXPECT_FALSE(WindowRoles::keyboardHeldByDialog(editor, editor->focusWidget()))
            << "the editor holds the keyboard as a dialog would";

        // A global shortcut acts over the active editor, and the keyboard comes back after it.
        pauseAsAPersonDoes();
        ASSERT_TRUE(X11Test::typeKeyCombination(
            { X11Test::Keycodes::altKey, X11Test::Keycodes::shiftKey }, X11Test::Keycodes::fourKey));
        EXPECT_TRUE(QuorlinTest::waitUntil(selectorShown)) << "Alt+Shift+4 did not act over the editor";
        QTest::qWait(300);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, X11Test::Keycodes::escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !selectorShown(); }));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return editor && editor->isActiveWindow() && X11Test::focusedWindowTitleContains(title);
        })) << "the keyboard did not come back to the editor after the selector";
        EXPECT_EQ(desk.delegate.settings()->mode(), OverlayMode::presentation);

        editor->close();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !editor || !editor->isVisible(); }));
    }
    ASSERT_TRUE(desk.enter(OverlayMode::none));
    desk.delegate.applicationWillTerminate();
}
