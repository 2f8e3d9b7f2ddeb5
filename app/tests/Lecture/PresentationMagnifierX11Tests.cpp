// While presenting on two displays, the presentation's magnifier magnifies what the teacher and the
// audience see beneath the pointer: the slide or the board on the stage's card and on the audience
// display, and the ink on it, never the desktop beneath our windows; the pointer's halo stays out
// of what it magnifies. With and without a compositing manager, in one launch.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Controller/PointerBroadcaster.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Magnifier/ZoomView.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include "App/DesktopProbe.h"
#include "DeckFixtures.h"
#include "ForeignX11Window.h"
#include "PageFitting.h"
#include "PlatformModeScope.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <optional>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor loupeDesktopColour(230, 0, 230); // the magenta desktop the loupe must not show
const QColor loupeSlideColour(220, 30, 30);
const QColor loupeInkColour(40, 200, 60);

bool isLightUnderLoupe(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// What a place of the screen shows once it has settled: the same colour read twice, 150 ms apart.
std::optional<QRgb> settledPixelUnderLoupe(const QPoint& point)
{
    std::optional<QRgb> settled;
    QRgb last = X11Test::screenPixel(point);
    QuorlinTest::waitUntil([&] {
        QTest::qWait(150);
        const QRgb now = X11Test::screenPixel(point);
        if (now == last)
            settled = now;
        last = now;
        return settled.has_value();
    });
    return settled;
}

// The frame the display's loupe magnifies, at a global point (Qt's coordinates); none while the
// loupe has no frame there.
std::optional<QRgb> loupeFramePixel(ZoomWindow& loupe, const QPoint& global)
{
    const QImage& frame = loupe.zoomView()->frameImage();
    const QPoint at = global - loupe.targetScreen()->geometry().topLeft() - loupe.zoomView()->frameArea().topLeft();
    if (frame.isNull() || !frame.rect().contains(at))
        return std::nullopt;
    return frame.pixel(at);
}

// Moves the pointer to `point` as a hand does (the last steps are raw moves).
bool pointLoupeAt(const QPoint& point)
{
    return X11Test::movePointerTo(point.x() - 2, point.y()) && X11Test::movePointerBy(1, 0)
        && X11Test::movePointerBy(1, 0);
}

} // namespace

TEST(PresentationMagnifierX11, TheLoupeMagnifiesTheSlideTheBoardAndTheInkNotTheDesktop)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QuorlinTest::PlatformModeScope realPlatform(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::Page page;
    page.size = QSizeF(960, 540);
    page.fill = loupeSlideColour;
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf({ page })));

    // The application's own input monitor: the magnifier follows the pointer's real moves.
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));

    X11Test::SplitMonitors split(QStringLiteral("LOUPE"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.lectureDisplays().backdrops().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.readyCheck().hasPresentedInitialCapturePanel; }));
    delegate.capturePanelHost()->hideCapturePanel();

    // Another program's window stands in for a magenta desktop beneath all of ours.
    const QRect full = QGuiApplication::primaryScreen()->virtualGeometry();
    ForeignX11Window desktop(full, QList<QColor>(4, loupeDesktopColour));
    ASSERT_TRUE(desktop.isValid());
    desktop.lower();

    PresentationController& presentation = delegate.presentation();
    presentation.toggleLecturePresentationFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return presentation.presentationModeWindow() && presentation.presentationModeWindow()->isVisible()
            && !presentation.presentationModeWindow()->isCompactSlideShow();
    }));
    presentation.togglePresentationOutput();
    ASSERT_TRUE(settings.lecturePresentationActive());
    settings.setLectureTheme(LectureTheme::slideDeck);
    PresentationModeWindow* stage = presentation.presentationModeWindow();
    QScreen* control = delegate.lectureDisplays().controlScreen();
    QScreen* audience = delegate.lectureDisplays().presenterScreen();
    ASSERT_TRUE(control && audience && control != audience);
    ZoomWindow* controlLoupe = delegate.windowSet().zoomWindow(DisplayIdentity::displayID(control));
    ZoomWindow* audienceLoupe = delegate.windowSet().zoomWindow(DisplayIdentity::displayID(audience));
    ASSERT_TRUE(controlLoupe && audienceLoupe);
    const QRectF cardRect = stage->view()->slideCardRect();
    const QRectF card(QPointF(stage->mapToGlobal(QPoint(0, 0))) + cardRect.topLeft(), cardRect.size());
    const QRectF pageOnCard = PageFitting::fitted(page.size, card);
    // Rests off the card, on the stage's tools: nothing of the pointer lies over what is read.
    const QPoint resting(int(card.left()) - 40, int(card.bottom()) - 10);

    // A thick line of ink across the lower part of the card, drawn as the teacher draws it.
    settings.setDrawTool(DrawingTool::brush);
    settings.setDrawColor(loupeInkColour);
    settings.setDrawLineWidth(16);
    const QPoint inkFrom = PageFitting::at(pageOnCard, 0.2, 0.75).toPoint();
    const QPoint inkTo = PageFitting::at(pageOnCard, 0.6, 0.75).toPoint();
    ASSERT_TRUE(X11Test::movePointerTo(inkFrom.x(), inkFrom.y()));
    ASSERT_TRUE(X11Test::pressButton(1));
    for (int step = 1; step <= 16; ++step) {
        const QPoint p = inkFrom + (inkTo - inkFrom) * step / 16;
        ASSERT_TRUE(X11Test::movePointerTo(p.x(), p.y()));
        QTest::qWait(15);
    }
    ASSERT_TRUE(X11Test::releaseButton(1));
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return settings.blackboardPagesStore()->snapshot(settings.blackboardPageIndex()).items.size() == 1; }));

    const struct {
        const char* name;
        LectureTheme theme;
        QPointF onPage; // where the pointer goes, as fractions of the page on the card
        bool halo;
    } cases[] = {
        { "the slide", LectureTheme::slideDeck, { 0.3, 0.3 }, false },
        { "the whiteboard", LectureTheme::whiteboard, { 0.3, 0.3 }, false },
        { "the ink on the slide", LectureTheme::slideDeck, { 0.4, 0.75 }, false },
        { "the slide, the halo on", LectureTheme::slideDeck, { 0.7, 0.3 }, true },
    };
    const struct {
        bool compositor;
        const char* name;
    } rounds[] = { { true, "with a compositor" }, { false, "without a compositor" } };
    std::optional<NoCompositor> bare;
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        if (!round.compositor && !bare) {
            bare.emplace();
            ASSERT_TRUE(bare->isGone()) << "the display's compositor did not go";
        }
        ASSERT_EQ(CompositingStatus::shared().isCompositingManagerRunning(), round.compositor);
        for (const auto& test : cases) {
            SCOPED_TRACE(test.name);
            settings.setPresentationPointerEffect(PresentationPointerEffect::none);
            settings.setCursorHaloEnabled(test.halo);
            settings.setLectureTheme(test.theme);
            const QPoint point = PageFitting::at(pageOnCard, test.onPage.x(), test.onPage.y()).toPoint();
            const QHash<quint32, QPointF> targets
                = delegate.pointerBroadcaster().semanticPointerTargets(ScreenCoordinates::fromQt(QPointF(point)));
            ASSERT_TRUE(targets.contains(DisplayIdentity::displayID(audience)));
            const QPoint onAudience
                = ScreenCoordinates::toQt(targets.value(DisplayIdentity::displayID(audience))).toPoint();

            // What the teacher and the audience see there, with nothing of the pointer over it.
            ASSERT_TRUE(X11Test::movePointerTo(resting.x(), resting.y()));
            const std::optional<QRgb> onStage = settledPixelUnderLoupe(point);
            const std::optional<QRgb> forAudience = settledPixelUnderLoupe(onAudience);
            ASSERT_TRUE(onStage && forAudience);
            for (const QRgb seen : { *onStage, *forAudience }) {
                if (test.theme == LectureTheme::whiteboard)
                    ASSERT_TRUE(isLightUnderLoupe(seen)) << qPrintable(QColor(seen).name());
                else
                    ASSERT_TRUE(X11Test::colourNear(seen, test.onPage.y() > 0.5 ? loupeInkColour : loupeSlideColour, 40))
                        << qPrintable(QColor(seen).name());
            }

            // The magnifier on, the pointer there: each display's loupe shows it at its centre.
            settings.setPresentationPointerEffect(PresentationPointerEffect::zoom);
            ASSERT_TRUE(pointLoupeAt(point));
            const auto loupeShows = [](ZoomWindow& loupe, const QPoint& at, QRgb expected, bool onScreen) {
                const QRect place = loupe.placeOnDisplay().translated(loupe.targetScreen()->geometry().topLeft());
                if (!loupe.isVisible() || !place.contains(at))
                    return false;
                const std::optional<QRgb> magnified = loupeFramePixel(loupe, at);
                return magnified && X11Test::colourNear(*magnified, QColor(expected), 24)
                    && (!onScreen || X11Test::colourNear(X11Test::screenPixel(at), QColor(expected), 24));
            };
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return loupeShows(*controlLoupe, point, *onStage, !test.halo); }))
                << "the stage's loupe magnifies " << qPrintable(QColor(loupeFramePixel(*controlLoupe, point).value_or(0)).name())
                << " and the screen shows " << qPrintable(QColor(X11Test::screenPixel(point)).name()) << ", not "
                << qPrintable(QColor(*onStage).name());
            EXPECT_TRUE(QuorlinTest::waitUntil(
                [&] { return loupeShows(*audienceLoupe, onAudience, *forAudience, !test.halo); }))
                << "the audience's loupe magnifies "
                << qPrintable(QColor(loupeFramePixel(*audienceLoupe, onAudience).value_or(0)).name())
                << " and the screen shows " << qPrintable(QColor(X11Test::screenPixel(onAudience)).name())
                << ", not " << qPrintable(QColor(*forAudience).name());
        }
    }
    settings.setPresentationPointerEffect(PresentationPointerEffect::none);
    settings.setCursorHaloEnabled(true);
    ASSERT_TRUE(X11Test::movePointerTo(resting.x(), resting.y()));
    presentation.toggleLecturePresentationFromPanel();
    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}
