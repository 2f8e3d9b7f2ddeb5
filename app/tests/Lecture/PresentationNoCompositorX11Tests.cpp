// Presenting on two displays looks the same with and without a compositing manager: the slide
// and its ink on both displays, the transparent theme showing the desktop, the ink and the live
// desktop with screen control on (also across a page turn), and the desktop back on both
// displays once presentation ends, with no window of ours left on the screen over them. Pixels of
// every display are read at each step, once with the display's compositor running and twice after
// it has gone, in one launch; with the pointer over the audience display, its repeat of the
// control display shows no black patch by the pointer. A program's window that opened while the
// stage covered it shows as it is once the stage turns see-through, and a line drawn the moment
// screen control goes off lands on the stage. The pointer's halo follows the pointer on from its
// display's new edge where the displays were split, with and without the compositor and after the
// second display went and came back, and is seen nowhere else.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Display/FakeCompositingStatus.h>

#include <PlatformModeScope.h>

#include "App/DesktopProbe.h"
#include "DeckFixtures.h"
#include "ForeignX11Window.h"
#include "PageFitting.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {
const QColor noCompositorDesktop(0x33, 0x66, 0xaa);
const QColor noCompositorRedPage(220, 30, 30);
const QColor bluePage(30, 60, 220);
const QColor inkColour(40, 200, 60);
const QColor programColour(230, 200, 40);

// Waits until the pixel at `point` is near `colour`; on failure says what it was.
::testing::AssertionResult showsColour(const QPoint& point, const QColor& colour, const char* what)
{
    QRgb seen = 0;
    if (QuorlinTest::waitUntil([&] {
            seen = X11Test::screenPixel(point);
            return X11Test::colourNear(seen, colour, 40);
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": at " << point.x() << "," << point.y() << " the screen shows "
                                         << qPrintable(QColor(seen).name()) << ", not " << qPrintable(colour.name());
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

// A block of at least 4×4 black pixels that the screen shows within `area`, apart from those
// that touch `except`: where the first one lies, none when there is none.
std::optional<QRect> blackBlockIn(const QRect& area, const QRect& except)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    constexpr int side = 4;
    for (int y = 0; y + side <= image.height(); ++y) {
        for (int x = 0; x + side <= image.width(); ++x) {
            const QRect block(area.topLeft() + QPoint(x, y), QSize(side, side));
            if (block.intersects(except))
                continue;
            bool black = true;
            for (int dy = 0; dy < side && black; ++dy) {
                for (int dx = 0; dx < side && black; ++dx)
                    black = isBlack(image.pixel(x + dx, y + dy));
            }
            if (black)
                return block;
        }
    }
    return std::nullopt;
}

// Drags the left button from one root point to another in small steps.
bool dragWithPointer(QPoint from, QPoint to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()) || !X11Test::pressButton(1))
        return false;
    QTest::qWait(30);
    const int steps = 16;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        if (!X11Test::movePointerTo(p.x(), p.y()))
            return false;
        QTest::qWait(15);
    }
    return X11Test::releaseButton(1);
}

// The X windows of the pointer's halo: a small window per display that moves with the pointer.
QList<quint32> haloWindows(AppDelegate& delegate)
{
    QList<quint32> halos;
    for (OverlayWindow* overlay : delegate.windowSet().overlayWindows()) {
        if (overlay->haloWindow()->windowHandle())
            halos.append(quint32(overlay->haloWindow()->winId()));
    }
    return halos;
}

// Where the X server shows the pointer's halo over `area`.
QList<QRect> halosShown(AppDelegate& delegate, const QRect& area)
{
    const QList<quint32> halos = haloWindows(delegate);
    QList<QRect> places;
    for (const X11Test::ShownWindow& window : X11Test::shownWindowsOfThisProcess(area)) {
        if (halos.contains(window.id))
            places.append(window.geometry);
    }
    return places;
}

// Waits until the halo shows once, around `pointer`, and nowhere else (cut at `rightEdge`, the
// right edge of the pointer's display, when given); on failure says where it was.
::testing::AssertionResult haloShowsOnlyAround(
    AppDelegate& delegate, const QRect& area, const QPoint& pointer, std::optional<int> rightEdge = std::nullopt)
{
    // The halo is some 50 pixels across.
    const QRect near(pointer - QPoint(40, 40), QSize(81, 81));
    QList<QRect> places;
    if (QuorlinTest::waitUntil([&] {
            places = halosShown(delegate, area);
            return places.size() == 1 && places.first().contains(pointer) && near.contains(places.first())
                && (!rightEdge || places.first().right() == *rightEdge);
        }))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the pointer is at " << pointer.x() << "," << pointer.y() << "; the halo shows";
    if (places.isEmpty())
        failure << " nowhere";
    for (const QRect& place : std::as_const(places))
        failure << " at " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    return failure;
}

// Our windows over a whole display that Qt has on the screen.
QStringList fullScreenWindows()
{
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (widget->geometry() == screen->geometry())
                names.append(QString::fromLatin1(widget->metaObject()->className()) + u':' + widget->objectName());
        }
    }
    return names;
}

// The windows of this process that the X server shows over the displays, apart from the pointer's
// halo (a small window around the pointer): none should be left once presenting has ended.
QStringList windowsShownOverTheDisplays(AppDelegate& delegate, const QRect& displays)
{
    const QList<quint32> allowed = haloWindows(delegate);
    QStringList names;
    for (const X11Test::ShownWindow& window : X11Test::shownWindowsOfThisProcess(displays)) {
        if (allowed.contains(window.id))
            continue;
        QString name = window.title;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() && quint32(widget->winId()) == window.id)
                name = QString::fromLatin1(widget->metaObject()->className()) + u':' + widget->objectName();
        }
        names.append(QStringLiteral("%1 %2,%3 %4x%5")
                         .arg(name)
                         .arg(window.geometry.x())
                         .arg(window.geometry.y())
                         .arg(window.geometry.width())
                         .arg(window.geometry.height()));
    }
    return names;
}

struct NoCompositorRound {
    bool compositor;
    const char* name;
};

} // namespace

TEST(PresentationNoCompositorX11, NoDisplayTurnsBlackWithOrWithoutACompositor)
{
    QUORLIN_REQUIRE_X11();
    // The real platform: the displays, the X server's pictures and keys.
    const QuorlinTest::PlatformModeScope realPlatform(false);
    // From the default settings: the cases before may have changed the pen, the fade or the
    // audience output.
    UserDefaults::standard().clear();
    // The compositing status of this process is made once: a case before that asked for the
    // fakes leaves one that never sees the compositor go.
    if (dynamic_cast<FakeCompositingStatus*>(&CompositingStatus::shared()))
        GTEST_SKIP() << "the compositing status of this process is a fake (made by an earlier case)";
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::Page red;
    red.size = QSizeF(960, 540);
    red.fill = noCompositorRedPage;
    DeckFixtures::Page blue = red;
    blue.fill = bluePage;
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf({ red, blue, red })));

    // The input monitor of the application itself: the halo learns of the pointer's moves from it.
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_EQ(loader->pageCount(), 3);

    // The pointer on the last column of the left half: once the displays are split, the right edge
    // of the first, where the halo shows cut off at the display's edge.
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    const QPoint splitEdge(whole.left() + whole.width() / 2 - 1, whole.center().y());
    ASSERT_TRUE(X11Test::movePointerTo(splitEdge.x(), splitEdge.y()));
    ASSERT_TRUE(haloShowsOnlyAround(delegate, whole, splitEdge)) << "before the split";

    X11Test::SplitMonitors split(QStringLiteral("NOCOMP"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.lectureDisplays().backdrops().size() == 2; }));

    // The capture panel shows under the tray icon after the launch; out of the way, it stays so.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.readyCheck().hasPresentedInitialCapturePanel; }));
    delegate.capturePanelHost()->hideCapturePanel();

    // Another program's window stands in for the desktop: one plain colour under every window,
    // over both displays, painted by the X server itself.
    const QRect full = QGuiApplication::primaryScreen()->virtualGeometry();
    ForeignX11Window desktop(full, QList<QColor>(4, noCompositorDesktop));
    ASSERT_TRUE(desktop.isValid());
    desktop.lower();
    // The halo stays with the pointer on the first display, cut at its new edge; the pointer's
    // halo follows the pointer: keep it off what is read.
    ASSERT_TRUE(haloShowsOnlyAround(delegate, full, splitEdge, splitEdge.x())) << "after the split";
    const QPoint corner(full.left() + 8, full.bottom() - 8);
    ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));
    ASSERT_TRUE(haloShowsOnlyAround(delegate, full, corner))
        << "after the split, the pointer moved to the first display's corner";
    ASSERT_TRUE(showsColour(full.center(), noCompositorDesktop, "the desktop stand-in"));

    PresentationController& presentation = delegate.presentation();
    const NoCompositorRound rounds[] = { { true, "with a compositor" }, { false, "without a compositor" },
        { false, "without a compositor, again" } };
    // Once gone, the compositor stays away for the rest of the case; it comes back when the case
    // ends, however it ends.
    std::optional<NoCompositor> bare;
    for (const NoCompositorRound& round : rounds) {
        SCOPED_TRACE(round.name);
        if (!round.compositor && !bare) {
            bare.emplace();
            ASSERT_TRUE(bare->isGone()) << "the display's compositor did not go";
        }
        ASSERT_EQ(CompositingStatus::shared().isCompositingManagerRunning(), round.compositor);
        settings.setLectureTheme(LectureTheme::slideDeck);
        settings.setBlackboardPageIndex(0);
        settings.setMousePassThroughEnabled(false);
        settings.blackboardPagesStore()->resetAllPages();
        // The pointer's halo follows the pointer: keep it off what is read.
        ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));
        ASSERT_TRUE(haloShowsOnlyAround(delegate, full, corner));

        // Nothing of ours covers a display before presenting (the pointer overlays have nothing to
        // show: the halo shows in its own small window).
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return windowsShownOverTheDisplays(delegate, full).isEmpty(); }))
            << qPrintable(windowsShownOverTheDisplays(delegate, full).join(QStringLiteral("; ")));
        presentation.toggleLecturePresentationFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() != nullptr; }));
        PresentationModeWindow* stage = presentation.presentationModeWindow();
        QScreen* control = delegate.lectureDisplays().controlScreen();
        QScreen* presenter = delegate.lectureDisplays().presenterScreen();
        ASSERT_TRUE(control && presenter);
        ASSERT_NE(control, presenter);
        const QRect audience = presenter->geometry();
        const QRect card = QRect(stage->mapToGlobal(stage->view()->slideCardRect().topLeft().toPoint()),
            stage->view()->slideCardRect().size().toSize());

        // The slide on the stage's card; the stage's own background around it, not black.
        ASSERT_TRUE(showsColour(card.center(), noCompositorRedPage, "the card"));
        const QPoint besideCard(card.left() - 60, card.center().y());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !isBlack(X11Test::screenPixel(besideCard)); }))
            << "the stage beside the card is black";

        // The audience sees the slide once the output is on (turning it on picks the transparent
        // theme: the slides come back by the theme).
        if (!settings.lecturePresentationActive())
            presentation.togglePresentationOutput();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.lecturePresentationActive(); }));
        settings.setLectureTheme(LectureTheme::slideDeck);
        ASSERT_TRUE(showsColour(card.center(), noCompositorRedPage, "the card with the output on"));
        ASSERT_TRUE(showsColour(audience.center(), noCompositorRedPage, "the audience display"));

        // A diagonal line drawn on the card shows on the audience display, and the slide stays
        // in view all around it, also inside the line's bounding box.
        settings.setDrawTool(DrawingTool::line);
        settings.setDrawColor(inkColour);
        settings.setDrawLineWidth(10);
        const QPoint from = card.topLeft() + QPoint(card.width() / 5, card.height() / 5);
        const QPoint to = card.topLeft() + QPoint(card.width() * 4 / 5, card.height() * 4 / 5);
        ASSERT_TRUE(dragWithPointer(from, to));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return settings.blackboardPagesStore()->snapshot(0).items.size() == 1; }));
        ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));
        // The page is fitted into the audience display; the line runs corner to corner of its
        // middle three fifths. A point inside the line's box, well off the line, shows the slide.
        const QRectF page = PageFitting::fitted(red.size, QRectF(audience));
        const QPoint onLine = PageFitting::at(page, 0.5, 0.5).toPoint();
        const QPoint inBox = PageFitting::at(page, 0.7, 0.3).toPoint();
        ASSERT_TRUE(showsColour(onLine, inkColour, "the line on the audience display"));
        EXPECT_TRUE(showsColour(inBox, noCompositorRedPage, "the slide inside the line's box on the audience display"));
        EXPECT_TRUE(showsColour(card.center(), inkColour, "the line on the card"));

        // To the next page and back: its own slide, then the first again with its line.
        presentation.gotoNextPage();
        EXPECT_TRUE(showsColour(audience.center(), bluePage, "the next page on the audience display"));
        EXPECT_TRUE(showsColour(card.center() + QPoint(0, 40), bluePage, "the next page on the card"));
        presentation.gotoPrevPage();
        EXPECT_TRUE(showsColour(onLine, inkColour, "the line back on the audience display"));
        EXPECT_TRUE(showsColour(inBox, noCompositorRedPage, "the first page back on the audience display"));
        EXPECT_TRUE(
            showsColour(card.center() + QPoint(40, -40), noCompositorRedPage, "the first page back on the card"));

        // A program's window opens below the stage meanwhile (the desktop stays beneath it).
        const QRect programRect(
            control->geometry().center() + QPoint(-control->geometry().width() / 4 - 100, -220), QSize(200, 140));
        ForeignX11Window program(programRect, QList<QColor>(4, programColour));
        ASSERT_TRUE(program.isValid());
        program.lower();
        desktop.lower();

        // The transparent theme: the desktop on the control display (the line's page over it) and
        // the control display repeated on the audience display; the program's window as it is
        // now, not a picture of the display taken before.
        settings.setDrawTool(DrawingTool::select);
        settings.setLectureTheme(LectureTheme::transparent);
        const QPoint clear = control->geometry().center() + QPoint(control->geometry().width() / 4, -120);
        EXPECT_TRUE(showsColour(clear, noCompositorDesktop, "the transparent stage"));
        EXPECT_TRUE(showsColour(programRect.center(), programColour, "the program's window on the transparent stage"));
        const QPoint mirrored = audience.center() + QPoint(audience.width() / 4, -120);
        EXPECT_TRUE(showsColour(mirrored, noCompositorDesktop, "the audience display repeating the transparent stage"));

        // The pointer over the audience display, on the desktop that the display repeats: around
        // it the repeated desktop, no black patch (the pointer's halo on the control display, at
        // the same place, is in the picture repeated). The arrow drawn for the pointer is black
        // inside; its box is left out.
        for (const QPoint& offset : { QPoint(0, 0), QPoint(90, 60), QPoint(-120, 40) }) {
            SCOPED_TRACE(testing::Message() << "pointer at " << offset.x() << "," << offset.y());
            const QPoint tip = mirrored + offset;
            ASSERT_TRUE(X11Test::movePointerTo(tip.x(), tip.y()));
            ASSERT_TRUE(X11Test::movePointerBy(1, 1));
            const QRect arrow(tip - QPoint(2, 2), QSize(18, 26));
            const QRect around(tip - QPoint(80, 80), QSize(160, 160));
            std::optional<QRect> block;
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !(block = blackBlockIn(around, arrow)); }))
                << "a black block at " << block->x() << "," << block->y() << " on the audience display";
        }
        ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));

        // A line drawn over the desktop on the transparent stage, the second item of the page once
        // its button release has arrived (screen control must not come on before: the stroke
        // would end there). Without a compositor the stage first shows nothing and then takes its
        // picture of the desktop; a press in between goes through it, to whatever of ours is
        // still there below or to the desktop: the line is drawn once the picture shows, as a
        // user sees the stage back.
        if (!round.compositor) {
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return stage->showsDesktopPicture() && !stage->showsNothing(); }))
                << "the transparent stage never showed its picture of the desktop";
        }
        settings.setDrawTool(DrawingTool::line);
        const QPoint boardFrom = control->geometry().center() + QPoint(-220, 150);
        const QPoint boardTo = control->geometry().center() + QPoint(-40, 150);
        const QPoint onBoardLine = (boardFrom + boardTo) / 2;
        ASSERT_TRUE(dragWithPointer(boardFrom, boardTo));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return settings.blackboardPagesStore()->snapshot(0).items.size() == 2; }));
        ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));
        EXPECT_TRUE(showsColour(onBoardLine, inkColour, "the line on the transparent stage"));
        settings.setDrawTool(DrawingTool::select);

        // Screen control on: the desktop itself, live, on the control display, the line still over
        // it, and the audience display repeating both.
        const QPoint mirroredLine = audience.topLeft() + (onBoardLine - control->geometry().topLeft());
        const auto screenControlShows = [&](const char* step, bool line) {
            EXPECT_TRUE(showsColour(clear, noCompositorDesktop, step)) << "the desktop on the control display";
            EXPECT_TRUE(showsColour(mirrored, noCompositorDesktop, step)) << "the desktop on the audience display";
            const QColor there = line ? inkColour : noCompositorDesktop;
            EXPECT_TRUE(showsColour(onBoardLine, there, step)) << "where the line is drawn, control display";
            EXPECT_TRUE(showsColour(mirroredLine, there, step)) << "where the line is drawn, audience display";
        };
        settings.setMousePassThroughEnabled(true);
        screenControlShows("screen control on", true);
        // To the next page (no ink) and back, screen control still on.
        presentation.gotoNextPage();
        screenControlShows("the next page with screen control on", false);
        presentation.gotoPrevPage();
        screenControlShows("the first page again with screen control on", true);
        // Screen control off: without a compositor the stage shows nothing for a moment before it
        // takes its picture again. A line drawn at once (as soon as the stage takes the pointer
        // again, before its picture has settled) is the stage's, not a drag on the program below.
        settings.setDrawTool(DrawingTool::line);
        settings.setMousePassThroughEnabled(false);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !stage->ignoresMouseEvents(); }));
        const QPoint lateFrom = boardFrom + QPoint(0, 80);
        const QPoint lateTo = boardTo + QPoint(0, 80);
        ASSERT_TRUE(dragWithPointer(lateFrom, lateTo));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return settings.blackboardPagesStore()->snapshot(0).items.size() == 3;
        })) << "the line drawn as screen control went off did not reach the stage";
        ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));
        screenControlShows("screen control off again", true);
        EXPECT_TRUE(showsColour((lateFrom + lateTo) / 2, inkColour, "the line drawn as screen control went off"));
        EXPECT_TRUE(showsColour(programRect.center(), programColour, "the program's window, screen control off"));
        EXPECT_EQ(settings.blackboardPagesStore()->snapshot(0).items.size(), 3);
        settings.setDrawTool(DrawingTool::select);

        // Escape leaves (the stage took the keyboard back as screen control went off); no window
        // of ours stays over a display, both show the desktop.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return stage->isActiveWindow(); }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, 9));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() == nullptr; }));
        EXPECT_EQ(settings.mode(), OverlayMode::none);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return fullScreenWindows().isEmpty(); }))
            << qPrintable(fullScreenWindows().join(u' '));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return windowsShownOverTheDisplays(delegate, full).isEmpty(); }))
            << qPrintable(windowsShownOverTheDisplays(delegate, full).join(QStringLiteral("; ")));
        for (const QRect& display : { control->geometry(), audience }) {
            EXPECT_TRUE(showsColour(display.center(), noCompositorDesktop, "a display after presenting"));
            EXPECT_TRUE(
                showsColour(display.topLeft() + QPoint(30, 300), noCompositorDesktop, "a display after presenting"));
        }
    }

    // The second display goes and comes back: the halo follows the pointer on the display that
    // shows it.
    split.joinRight();
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 1; }));
    const QPoint onFirst = corner + QPoint(200, -200);
    ASSERT_TRUE(X11Test::movePointerTo(onFirst.x(), onFirst.y()));
    EXPECT_TRUE(haloShowsOnlyAround(delegate, full, onFirst)) << "with one display";
    ASSERT_TRUE(split.splitRight());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    const QPoint onSecond = full.center() + QPoint(full.width() / 4, 100);
    ASSERT_TRUE(X11Test::movePointerTo(onSecond.x(), onSecond.y()));
    EXPECT_TRUE(haloShowsOnlyAround(delegate, full, onSecond)) << "with the second display back";

    // Later tests of this binary run with a compositor again.
    bare.reset();
    EXPECT_TRUE(CompositingStatus::shared().isCompositingManagerRunning());
    split.join();
    delegate.applicationWillTerminate();
}
