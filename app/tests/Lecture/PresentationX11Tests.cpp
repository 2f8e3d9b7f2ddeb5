// Presenting on a real X server split into two monitors: the deck's page on the control display's
// slide card, the standby screen on the other, page turns, Escape; and the compact slide show
// when a monitor goes away.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include "../App/DesktopProbe.h"
#include "DeckFixtures.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

} // namespace

TEST(PresentationX11, StageOnTheControlDisplayAndCompactShowWhenAMonitorGoes)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::Page red;
    red.size = QSizeF(960, 540);
    red.fill = QColor(220, 30, 30);
    DeckFixtures::Page blue = red;
    blue.fill = QColor(30, 60, 220);
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf({ red, blue, red })));

    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_EQ(loader->pageCount(), 3);
    settings.setLectureTheme(LectureTheme::slideDeck);
    settings.setBlackboardPageIndex(0);

    X11Test::SplitMonitors split(QStringLiteral("PRESENT"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));

    // The pointer's halo follows the pointer: keep it off the slide card being read.
    const QRect full = QGuiApplication::primaryScreen()->virtualGeometry();
    ASSERT_TRUE(X11Test::movePointerTo(full.right() - 40, full.bottom() - 40));

    PresentationController& presentation = delegate.presentation();
    for (int round = 0; round < 2; ++round) {
        presentation.toggleLecturePresentationFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() != nullptr; }));
        PresentationModeWindow* stage = presentation.presentationModeWindow();
        QScreen* control = delegate.lectureDisplays().controlScreen();
        QScreen* presenter = delegate.lectureDisplays().presenterScreen();
        ASSERT_TRUE(control && presenter);
        ASSERT_NE(control, presenter);
        EXPECT_FALSE(stage->isCompactSlideShow());
        EXPECT_EQ(stage->geometry(), control->geometry());
        EXPECT_EQ(presentation.chromeWindows().size(), 4);

        // The card shows page 1 (red) on the control display; the other display shows the
        // standby backdrop, not the stage.
        const QPoint cardCentre = stage->mapToGlobal(stage->view()->slideCardRect().center().toPoint());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return X11Test::colourNear(X11Test::screenPixel(cardCentre), red.fill);
        })) << std::hex
            << X11Test::screenPixel(cardCentre);
        LectureBackdropWindow* standby = nullptr;
        for (LectureBackdropWindow* backdrop : delegate.lectureDisplays().backdrops()) {
            if (backdrop->geometry() == presenter->geometry())
                standby = backdrop;
        }
        ASSERT_NE(standby, nullptr);
        EXPECT_TRUE(standby->isVisible());
        EXPECT_FALSE(X11Test::colourNear(X11Test::screenPixel(presenter->geometry().center()), red.fill));

        // Page keys turn the card to page 2 (blue).
        presentation.gotoNextPage();
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return X11Test::colourNear(X11Test::screenPixel(cardCentre), blue.fill); }));
        presentation.gotoPrevPage();
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return X11Test::colourNear(X11Test::screenPixel(cardCentre), red.fill); }));

        // Escape, typed into the stage, leaves.
        EXPECT_TRUE(QTest::qWaitForWindowActive(stage, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() == nullptr; }));
        EXPECT_EQ(settings.mode(), OverlayMode::none);
        EXPECT_TRUE(presentation.chromeWindows().isEmpty());
    }

    // Presenting again, then a monitor goes: the compact slide show, without panels.
    settings.setMode(OverlayMode::presentation);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() != nullptr; }));
    split.joinRight();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return QGuiApplication::screens().size() == 1 && presentation.presentationModeWindow()
            && presentation.presentationModeWindow()->isCompactSlideShow();
    }));
    EXPECT_TRUE(presentation.chromeWindows().isEmpty());
    settings.setMode(OverlayMode::none);
    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}
