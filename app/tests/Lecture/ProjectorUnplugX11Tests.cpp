// The projector unplugged and plugged in again mid-lecture, three times in one launch, while a
// session records: the stage turns into the compact slide show and back, nothing crashes, and the
// saved session holds what happened before, between and after the changes. A presentation that
// ran when the projector went runs again on its return, with its theme, and a stroke that was
// being drawn when it went stays on its page and in the session.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include "DeckFixtures.h"
#include "PlatformModeScope.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

int drawingsAddedTo(const LectureSession& session, int page)
{
    int count = 0;
    for (const SessionTimedEvent& timed : session.events)
        count += timed.event.kind == SessionEvent::Kind::drawingAdded && timed.event.index == page ? 1 : 0;
    return count;
}

int slideChangesTo(const LectureSession& session, int page)
{
    int count = 0;
    for (const SessionTimedEvent& timed : session.events)
        count += timed.event.kind == SessionEvent::Kind::slideChanged && timed.event.index == page ? 1 : 0;
    return count;
}

} // namespace

TEST(ProjectorUnplugX11, TheAudienceDisplayGoesAndComesBackThreeTimesWhileASessionRecords)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    QList<DeckFixtures::Page> pages;
    for (const QColor& fill : { QColor(220, 30, 30), QColor(30, 60, 220), QColor(30, 180, 60), QColor(200, 200, 40) })
        pages.append({ QSizeF(960, 540), 0, fill, {} });
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf(pages)));

    AppDelegate::Environment environment;
    FakeGlobalInputMonitor* input = nullptr;
    environment.makeInputMonitor = [&input] {
        auto monitor = std::make_unique<FakeGlobalInputMonitor>();
        input = monitor.get();
        return monitor;
    };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setSessionStorageURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("sessions"))));
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_EQ(loader->pageCount(), 4);
    settings.setLectureTheme(LectureTheme::slideDeck);
    settings.setBlackboardPageIndex(0);

    X11Test::SplitMonitors split(QStringLiteral("UNPLUG"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));

    PresentationController& presentation = delegate.presentation();
    settings.setMode(OverlayMode::presentation);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() != nullptr; }));
    SessionRecorder& recorder = *settings.sessionRecorder();
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());

    // A page turn before anything changes.
    presentation.gotoNextPage();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.blackboardPageIndex() == 1; }));

    // "Start presenting" on, off, on: the live output to the audience display runs in the first
    // and last rounds.
    const bool presentingInRound[] = { true, false, true };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (presentingInRound[round]) {
            if (!settings.lecturePresentationActive())
                presentation.togglePresentationOutput();
            ASSERT_TRUE(settings.lecturePresentationActive());
        } else {
            settings.setLecturePresentationActive(false);
        }
        // Let the output settle as a teacher would, then unplug.
        QTest::qWait(300);
        const int eventsBefore = recorder.currentEventCount();
        // The desktop's input watch lost (as with a broken X connection) is started again by the
        // display change.
        ASSERT_NE(input, nullptr);
        input->stop();
        ASSERT_FALSE(delegate.hotkeyManager().isTapHealthy());

        split.joinRight();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return QGuiApplication::screens().size() == 1 && presentation.presentationModeWindow()
                && presentation.presentationModeWindow()->isCompactSlideShow();
        }));
        EXPECT_FALSE(settings.lecturePresentationActive()) << "one display left: nothing to present on";
        EXPECT_TRUE(recorder.isRecording());
        EXPECT_TRUE(delegate.hotkeyManager().isTapHealthy());
        // Pages turn on the compact show while the projector is away.
        presentation.gotoNextPage();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.currentEventCount() > eventsBefore; }));

        ASSERT_TRUE(split.splitRight());
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] {
                return QGuiApplication::screens().size() == 2 && delegate.windowSet().lectureBackdrops().size() == 2
                    && presentation.presentationModeWindow()
                    && !presentation.presentationModeWindow()->isCompactSlideShow();
            }));
        EXPECT_TRUE(recorder.isRecording());
        presentation.gotoPrevPage();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.currentEventCount() > eventsBefore + 1; }));
    }
    // Still alive and still recording: a last page turn, then the session is saved.
    settings.setBlackboardPageIndex(3);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.blackboardPageIndex() == 3; }));
    settings.setMode(OverlayMode::none);
    const std::optional<QString> saved = recorder.stopAndSave();
    ASSERT_TRUE(saved.has_value());
    const std::optional<LectureSession> session = LectureSession::load(*saved);
    ASSERT_TRUE(session.has_value());
    // The page turn before the first unplug and after each return (to page index 1), those while
    // the projector was away (to 2), and the last one (to 3).
    EXPECT_EQ(slideChangesTo(*session, 1), 4) << "before the changes and after each return";
    EXPECT_EQ(slideChangesTo(*session, 2), 3) << "while the projector was away";
    EXPECT_EQ(slideChangesTo(*session, 3), 1) << "after the last return";

    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}

// The projector goes while the teacher presents and draws on the stage's card, the button still
// held, and comes back: the audience sees the slide again (no standby screen) with the theme it
// had, without "Start presenting" pressed again, and the stroke cut by the unplug is on the page
// it was drawn on, on the stage and in the saved session.
TEST(ProjectorUnplugX11, AReturningAudienceDisplayGoesOnPresentingAndACutStrokeStaysOnItsPage)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QuorlinTest::PlatformModeScope realPlatform(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    QList<DeckFixtures::Page> pages;
    for (const QColor& fill : { QColor(220, 30, 30), QColor(30, 60, 220), QColor(30, 180, 60) })
        pages.append({ QSizeF(960, 540), 0, fill, {} });
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf(pages)));

    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setSessionStorageURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("sessions"))));
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_EQ(loader->pageCount(), 3);

    X11Test::SplitMonitors split(QStringLiteral("RETURN"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.readyCheck().hasPresentedInitialCapturePanel; }));
    delegate.capturePanelHost()->hideCapturePanel();

    PresentationController& presentation = delegate.presentation();
    presentation.toggleLecturePresentationFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return presentation.presentationModeWindow() && presentation.presentationModeWindow()->isVisible()
            && !presentation.presentationModeWindow()->isCompactSlideShow();
    }));
    SessionRecorder& recorder = *settings.sessionRecorder();
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    BlackboardPagesStore& store = *settings.blackboardPagesStore();
    settings.setDrawTool(DrawingTool::brush);
    settings.setDrawLineWidth(8);

    const struct {
        LectureTheme theme;
        int page;
        QColor audience; // the slide at the audience display's centre; none: the light board
        const char* name;
    } rounds[] = {
        { LectureTheme::slideDeck, 1, QColor(30, 60, 220), "slides" },
        { LectureTheme::whiteboard, 2, QColor(), "whiteboard" },
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        // "Start presenting", then the theme of the lecture.
        if (!settings.lecturePresentationActive())
            presentation.togglePresentationOutput();
        ASSERT_TRUE(settings.lecturePresentationActive());
        settings.setLectureTheme(round.theme);
        settings.setBlackboardPageIndex(round.page);
        QScreen* audience = delegate.lectureDisplays().presenterScreen();
        ASSERT_TRUE(audience && audience != delegate.lectureDisplays().controlScreen());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !delegate.lectureDisplays().showsStandbyOn(audience); }));
        // Above the slide's middle, where the stroke drawn below does not reach.
        const QPoint audiencePoint = audience->geometry().center() - QPoint(0, 150);
        QRgb shown = 0;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shown = X11Test::screenPixel(audiencePoint);
            return round.audience.isValid() ? X11Test::colourNear(shown, round.audience, 40)
                                            : qRed(shown) > 200 && qGreen(shown) > 200 && qBlue(shown) > 200;
        })) << "the audience display shows " << qPrintable(QColor(shown).name());
        const QRgb audienceBefore = shown;

        // A stroke on the stage's card, the button held as the projector goes.
        PresentationModeWindow* stage = presentation.presentationModeWindow();
        const QRectF cardRect = stage->view()->slideCardRect();
        const QPoint card = stage->mapToGlobal(cardRect.center().toPoint());
        const int itemsBefore = int(store.snapshot(round.page).items.size());
        ASSERT_TRUE(X11Test::movePointerTo(card.x() - 60, card.y()));
        ASSERT_TRUE(X11Test::pressButton(1));
        for (int step = 1; step <= 12; ++step) {
            ASSERT_TRUE(X11Test::movePointerTo(card.x() - 60 + step * 10, card.y() + (step % 3) * 4));
            QTest::qWait(20);
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return store.liveItem().has_value(); })) << "no stroke in progress";

        split.joinRight();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return QGuiApplication::screens().size() == 1 && presentation.presentationModeWindow()
                && presentation.presentationModeWindow()->isCompactSlideShow();
        }));
        ASSERT_TRUE(X11Test::releaseButton(1));
        // Kept on its page as drawn so far, once, with no stroke left in progress.
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return store.snapshot(round.page).items.size() == itemsBefore + 1 && !store.liveItem(); }))
            << store.snapshot(round.page).items.size() - itemsBefore << " strokes kept";
        EXPECT_EQ(settings.blackboardPageIndex(), round.page);

        // Back: the same presentation, not the standby screen, and not "Start presenting" again.
        ASSERT_TRUE(split.splitRight());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return QGuiApplication::screens().size() == 2 && delegate.windowSet().lectureBackdrops().size() == 2
                && presentation.presentationModeWindow()
                && !presentation.presentationModeWindow()->isCompactSlideShow();
        }));
        EXPECT_TRUE(settings.lecturePresentationActive());
        EXPECT_EQ(settings.lectureTheme(), round.theme);
        audience = delegate.lectureDisplays().presenterScreen();
        ASSERT_TRUE(audience);
        EXPECT_FALSE(delegate.lectureDisplays().showsStandbyOn(audience));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(shown = X11Test::screenPixel(audiencePoint), QColor(audienceBefore), 40); }))
            << "the audience display shows " << qPrintable(QColor(shown).name()) << ", not "
            << qPrintable(QColor(audienceBefore).name());
        EXPECT_EQ(store.snapshot(round.page).items.size(), itemsBefore + 1);
    }
    ASSERT_TRUE(X11Test::movePointerTo(20, 20));

    settings.setMode(OverlayMode::none);
    const std::optional<QString> saved = recorder.stopAndSave();
    ASSERT_TRUE(saved.has_value());
    const std::optional<LectureSession> session = LectureSession::load(*saved);
    ASSERT_TRUE(session.has_value());
    for (const auto& round : rounds)
        EXPECT_EQ(drawingsAddedTo(*session, round.page), 1) << round.name;

    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}
