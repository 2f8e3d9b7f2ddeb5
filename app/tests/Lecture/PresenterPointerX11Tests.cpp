// While presenting on two displays, the pointer on one display is also shown on the other at the
// same point of the slide: on the presenter's stage that is inside its slide card, wherever the
// card lies, and a pointer on the stage's tools beside the card, or over the audience's standby
// screen, shows nowhere else.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Controller/PointerBroadcaster.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include "DeckFixtures.h"
#include "PageFitting.h"
#include "PlatformModeScope.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The pointer's targets for a point in Qt's global coordinates, back in Qt's coordinates.
QHash<quint32, QPointF> targetsAt(PointerBroadcaster& pointer, const QPointF& qtPoint)
{
    QHash<quint32, QPointF> targets;
    const QHash<quint32, QPointF> raw = pointer.semanticPointerTargets(ScreenCoordinates::fromQt(qtPoint));
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        targets.insert(it.key(), ScreenCoordinates::toQt(it.value()));
    return targets;
}

::testing::AssertionResult near(const QPointF& seen, const QPointF& expected)
{
    if ((seen - expected).manhattanLength() <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << seen.x() << "," << seen.y() << ", not " << expected.x() << ","
                                         << expected.y();
}

// The application on the real platform with a deck of 800 x 600 pages loaded, then a second
// display added beside the first; the launch's capture panel is put away.
class PresenterPointerX11 : public ::testing::Test {
protected:
    const QSizeF pageSize { 800, 600 };

    void launchWithDeck(int pages, const QColor& fill, const QString& splitName)
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 1);
        ASSERT_TRUE(dir.isValid());
        const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
        DeckFixtures::Page page;
        page.size = pageSize;
        page.fill = fill;
        ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf(QList<DeckFixtures::Page>(pages, page))));

        AppDelegate::Environment environment;
        environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
        delegate = std::make_unique<AppDelegate>(environment);
        delegate->applicationDidFinishLaunching();
        SlideDeckLoader* loader = settings().slideDeckLoader();
        QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
        loader->load(QUrl::fromLocalFile(deckPath));
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));

        split.emplace(splitName);
        ASSERT_TRUE(split->isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate->lectureDisplays().backdrops().size() == 2; }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate->readyCheck().hasPresentedInitialCapturePanel; }));
        delegate->capturePanelHost()->hideCapturePanel();
    }

    AppSettings& settings() const { return *delegate->settings(); }

    // Opens the presenter's stage from the panel and gives its slide card in Qt's global coordinates.
    void openStage(QRectF& card)
    {
        PresentationController& presentation = delegate->presentation();
        presentation.toggleLecturePresentationFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return presentation.presentationModeWindow() && presentation.presentationModeWindow()->isVisible();
        }));
        PresentationModeWindow* stage = presentation.presentationModeWindow();
        card = QRectF(QPointF(stage->mapToGlobal(QPoint(0, 0))) + stage->view()->slideCardRect().topLeft(),
            stage->view()->slideCardRect().size());
    }

    void closeStage()
    {
        PresentationController& presentation = delegate->presentation();
        presentation.toggleLecturePresentationFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return !presentation.presentationModeWindow() || !presentation.presentationModeWindow()->isVisible();
        }));
    }

    const QuorlinTest::PlatformModeScope realPlatform { false };
    QTemporaryDir dir;
    std::unique_ptr<AppDelegate> delegate;
    std::optional<X11Test::SplitMonitors> split;
};

} // namespace

TEST_F(PresenterPointerX11, ThePointerShowsAtTheSameSlidePointOnTheCardAndOnTheAudienceDisplay)
{
    QUORLIN_REQUIRE_X11();
    UserDefaults::standard().clear();
    ASSERT_NO_FATAL_FAILURE(launchWithDeck(2, QColor(220, 30, 30), QStringLiteral("POINTER")));
    AppDelegate& delegate = *this->delegate;
    AppSettings& settings = this->settings();

    PointerBroadcaster& pointer = delegate.pointerBroadcaster();
    // Twice in one launch: the second stage is a new window at the same place.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        settings.setLectureTheme(LectureTheme::slideDeck);
        QRectF card;
        ASSERT_NO_FATAL_FAILURE(openStage(card));
        QScreen* control = delegate.lectureDisplays().controlScreen();
        QScreen* audience = delegate.lectureDisplays().presenterScreen();
        ASSERT_TRUE(control && audience);
        ASSERT_NE(control, audience);
        const quint32 controlID = DisplayIdentity::displayID(control);
        const quint32 audienceID = DisplayIdentity::displayID(audience);
        const QRectF pageOnCard = PageFitting::fitted(pageSize, card);
        const QRectF pageOnAudience = PageFitting::fitted(pageSize, QRectF(audience->geometry()));

        // Until the output starts the audience sees the standby screen: no slide there, so a
        // point on either display shows only where it is.
        ASSERT_TRUE(delegate.lectureDisplays().showsStandbyOn(audience));
        EXPECT_EQ(targetsAt(pointer, PageFitting::at(pageOnCard, 0.5, 0.5)).keys(), QList<quint32> { controlID });
        EXPECT_EQ(targetsAt(pointer, PageFitting::at(pageOnAudience, 0.5, 0.5)).keys(), QList<quint32> { audienceID });
        settings.setLecturePresentationActive(true);
        ASSERT_FALSE(delegate.lectureDisplays().showsStandbyOn(audience));

        const struct {
            double x, y;
        } points[] = { { 0.5, 0.5 }, { 0.1, 0.2 }, { 0.9, 0.8 } };
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            // On the audience display: also on the card, at the same point of the page.
            QHash<quint32, QPointF> targets = targetsAt(pointer, PageFitting::at(pageOnAudience, p.x, p.y));
            ASSERT_TRUE(targets.contains(controlID));
            EXPECT_TRUE(near(targets.value(controlID), PageFitting::at(pageOnCard, p.x, p.y)));
            // On the card: also on the audience display.
            targets = targetsAt(pointer, PageFitting::at(pageOnCard, p.x, p.y));
            ASSERT_TRUE(targets.contains(audienceID));
            EXPECT_TRUE(near(targets.value(audienceID), PageFitting::at(pageOnAudience, p.x, p.y)));
        }
        // On the stage's tools beside the card: only where it is.
        const QHash<quint32, QPointF> beside = targetsAt(pointer, QPointF(card.left() - 40, card.center().y()));
        EXPECT_EQ(beside.keys(), QList<quint32> { controlID });

        ASSERT_NO_FATAL_FAILURE(closeStage());
    }
    // Outside presentation, a point is shown only on its own display.
    const QRect right = QGuiApplication::screens().last()->geometry();
    EXPECT_EQ(targetsAt(pointer, QPointF(right.center())).size(), 1);
    delegate.applicationWillTerminate();
}

// The halo of a pointer resting on the card comes onto the audience display the moment the output
// starts, and leaves it when the output stops, with no move of the pointer.
TEST_F(PresenterPointerX11, ARestingPointerShowsOnTheAudienceDisplayWhenTheOutputStarts)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_NO_FATAL_FAILURE(launchWithDeck(1, QColor(30, 90, 200), QStringLiteral("RESTING")));
    AppDelegate& delegate = *this->delegate;
    AppSettings& settings = this->settings();

    settings.setCursorHaloEnabled(true);
    settings.setLectureTheme(LectureTheme::slideDeck);
    QRectF card;
    ASSERT_NO_FATAL_FAILURE(openStage(card));
    QScreen* audience = delegate.lectureDisplays().presenterScreen();
    ASSERT_TRUE(audience);
    const quint32 audienceID = DisplayIdentity::displayID(audience);
    const QPointF onCard = PageFitting::at(PageFitting::fitted(pageSize, card), 0.3, 0.6);
    const QPointF onAudience = PageFitting::at(PageFitting::fitted(pageSize, QRectF(audience->geometry())), 0.3, 0.6);

    // The pointer rests on the card from here on.
    PointerBroadcaster& pointer = delegate.pointerBroadcaster();
    pointer.setPointerLocationSource([&] { return ScreenCoordinates::fromQt(onCard); });
    OverlayWindow* audienceOverlay = nullptr;
    for (OverlayWindow* window : delegate.windowSet().overlayWindows()) {
        if (window->displayID() == audienceID)
            audienceOverlay = window;
    }
    ASSERT_TRUE(audienceOverlay);
    const OverlayView& view = *audienceOverlay->overlayView();
    pointer.broadcastOverlayCursor(pointer.currentPointerLocation());
    ASSERT_TRUE(delegate.lectureDisplays().showsStandbyOn(audience));
    EXPECT_FALSE(view.cursorOnScreen()) << "the standby screen shows no pointer";

    settings.setLecturePresentationActive(true);
    const QPointF expected = ScreenCoordinates::fromQt(onAudience) - audienceOverlay->targetFrame().topLeft();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        return view.cursorOnScreen() && (view.cursorPosition() - expected).manhattanLength() <= 3;
    })) << "at "
        << view.cursorPosition().x() << "," << view.cursorPosition().y() << " on screen " << view.cursorOnScreen()
        << ", not " << expected.x() << "," << expected.y();

    settings.setLecturePresentationActive(false);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !view.cursorOnScreen(); }));

    pointer.setPointerLocationSource({});
    ASSERT_NO_FATAL_FAILURE(closeStage());
    delegate.applicationWillTerminate();
}
