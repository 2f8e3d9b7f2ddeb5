// The right capsule's recording controls while presenting on two displays, used as a presenter
// does with XTest clicks and keys in one launch: REC (and Alt+Shift+R) opens the area selector
// over both displays showing them as they are; Escape there cancels the selection and the
// presentation goes on; the session menu opens on the first click, starts and saves a session;
// a region dragged in the selector records, the capsule's time code runs, and its stop button
// ends the recording.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/RegionSelectorPresenter.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Presentation/RightCapsule/PresentationRightCapsule.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>

#include <PlatformModeScope.h>

#include "DeckFixtures.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace X11Test::Keycodes;
const QColor recordedRedPage(220, 30, 30);

bool pressAndReleaseAt(const QPoint& global)
{
    if (!X11Test::movePointerTo(global.x(), global.y()))
        return false;
    QTest::qWait(40);
    if (!X11Test::pressButton(1))
        return false;
    QTest::qWait(60);
    return X11Test::releaseButton(1);
}

bool dragPointerTo(QPoint from, QPoint to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()) || !X11Test::pressButton(1))
        return false;
    QTest::qWait(40);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        if (!X11Test::movePointerTo(p.x(), p.y()))
            return false;
        QTest::qWait(20);
    }
    QTest::qWait(40);
    return X11Test::releaseButton(1);
}

QPoint recordedItemCentre(ChromeItemSurface* surface, const QString& id)
{
    const auto rect = surface->itemRect(id);
    return rect ? surface->mapToGlobal(rect->center().toPoint()) : QPoint(-1, -1);
}

// The selector shows the frozen picture of the slide, dimmed: still clearly red, never black.
bool showsDimmedRed(const QPoint& global)
{
    const QRgb pixel = X11Test::screenPixel(global);
    return qRed(pixel) > 60 && qRed(pixel) > qGreen(pixel) + 35 && qRed(pixel) > qBlue(pixel) + 35;
}

QString describePixel(const QPoint& global)
{
    return QColor(X11Test::screenPixel(global)).name();
}

QMenu* openSessionMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

bool chooseMenuItem(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name)
            return pressAndReleaseAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
    }
    return false;
}

} // namespace

TEST(PresentationRecordingX11, RecAndTheSessionMenuWorkFromTheCapsuleAndEscapeCancelsOnlyTheSelection)
{
    QUORLIN_REQUIRE_X11();
    // The real platform: the displays, the X server's pictures and keys.
    const QuorlinTest::PlatformModeScope realPlatform(false);
    // From the default settings: the cases before may have changed the pen, the fade or the
    // audience output.
    UserDefaults::standard().clear();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    QList<DeckFixtures::Page> pages;
    for (const QColor& fill : { recordedRedPage, QColor(30, 60, 220) })
        pages.append({ QSizeF(960, 540), 0, fill, {} });
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf(pages)));

    // The platform's own input monitor and key grabs: Alt+Shift+R and Escape arrive as from a
    // keyboard.
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::english);
    settings.setSessionStorageURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("sessions"))));
    settings.setRecordingAudioDeviceUID(std::nullopt);
    settings.setRecordingCaptureSystemAudio(false);
    settings.setRecordingRegionEnabled(true);
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_EQ(loader->pageCount(), 2);

    X11Test::SplitMonitors split(QStringLiteral("CAPSREC"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));

    PresentationController& presentation = delegate.presentation();
    settings.setLectureTheme(LectureTheme::slideDeck);
    settings.setBlackboardPageIndex(0);
    settings.setBlackboardOverlayOpen(false);
    presentation.toggleLecturePresentationFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.chromeWindows().size() == 4; }));
    if (!settings.lecturePresentationActive())
        presentation.togglePresentationOutput();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.lecturePresentationActive(); }));
    // Turning the output on picks the transparent theme: the slides come back by the theme.
    settings.setLectureTheme(LectureTheme::slideDeck);
    QScreen* presenter = delegate.lectureDisplays().presenterScreen();
    QScreen* control = delegate.lectureDisplays().controlScreen();
    ASSERT_TRUE(presenter && control && presenter != control);
    PresentationModeWindow* stage = presentation.presentationModeWindow();
    ASSERT_NE(stage, nullptr);
    PresentationChromeWindow* capsulePanel = presentation.chromeWindow(PresentationChromeSlot::rightCapsule);
    auto* capsule = qobject_cast<PresentationRightCapsule*>(capsulePanel->view()->slotContent());
    ASSERT_NE(capsule, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(capsulePanel, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capsulePanel->width() == int(std::ceil(capsule->frameWidth())); }));

    const QRectF cardRect = stage->view()->slideCardRect();
    const QPoint onCard = stage->mapToGlobal(cardRect.center().toPoint() + QPoint(0, int(cardRect.height() / 4)));
    const QPoint onAudience = presenter->geometry().center() + QPoint(0, 100);
    // The pointer's halo follows the pointer, and the card shows where it is on the audience
    // display: the pointer rests in the control display's lower left corner, away from every point
    // read, not wherever the case before left it (over the audience display's middle, say).
    const QPoint pointerAside(control->geometry().left() + 20, control->geometry().bottom() - 20);
    ASSERT_TRUE(X11Test::movePointerTo(pointerAside.x(), pointerAside.y()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return X11Test::colourNear(X11Test::screenPixel(onCard), recordedRedPage, 40);
    })) << qPrintable(describePixel(onCard));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return X11Test::colourNear(X11Test::screenPixel(onAudience), recordedRedPage, 40);
    })) << qPrintable(describePixel(onAudience));

    RegionSelectorPresenter& selector = delegate.captureCommands().regionSelector();
    SessionRecorder& sessions = *settings.sessionRecorder();
    const auto stillPresenting = [&] {
        return presentation.presentationModeWindow() == stage && settings.mode() == OverlayMode::presentation
            && settings.lecturePresentationActive();
    };

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // REC, or Alt+Shift+R in the middle round: the same selector on both displays, each
        // showing its display as it was (the slide on the card and on the audience display).
        if (round == 1) {
            ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        } else {
            ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("record"))));
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return selector.regionSelectorWindows().size() == 2; }));
        for (RegionSelectorWindow* window : selector.regionSelectorWindows())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(X11Test::movePointerTo(pointerAside.x(), pointerAside.y()));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return showsDimmedRed(onCard); }))
            << "the selector over the control display shows " << qPrintable(describePixel(onCard));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return showsDimmedRed(onAudience); }))
            << "the selector over the audience display shows " << qPrintable(describePixel(onAudience));

        // Escape cancels the selection; the presentation goes on and nothing records.
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return selector.regionSelectorWindows().isEmpty(); }));
        QTest::qWait(300);
        ASSERT_TRUE(stillPresenting()) << "Escape in the selector ended the presentation";
        EXPECT_FALSE(settings.isRecording());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return X11Test::colourNear(X11Test::screenPixel(onAudience), recordedRedPage, 40);
        })) << qPrintable(describePixel(onAudience));

        // The session menu opens on the first click; Escape closes it and nothing else.
        ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("session"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return openSessionMenu() && openSessionMenu()->isVisible(); }))
            << "the session menu did not open on the first click";
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !openSessionMenu(); }));
        QTest::qWait(300);
        ASSERT_TRUE(stillPresenting()) << "Escape in the session menu ended the presentation";

        // Start a session from the menu, then save it from the menu.
        ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("session"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return openSessionMenu() != nullptr; }));
        ASSERT_TRUE(chooseMenuItem(openSessionMenu(), QStringLiteral("session.toggle")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return sessions.isRecording(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !openSessionMenu(); }));
        ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("session"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return openSessionMenu() != nullptr; }))
            << "the session menu did not open on the first click while a session records";
        ASSERT_TRUE(chooseMenuItem(openSessionMenu(), QStringLiteral("session.toggle")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !sessions.isRecording(); }));
        ASSERT_TRUE(stillPresenting());
    }

    // A region dragged in REC's selector records; the capsule shows the running time code, its
    // session menu opens on the first click, and its stop button ends the recording.
    ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("record"))));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return selector.regionSelectorWindows().size() == 2; }));
    for (RegionSelectorWindow* window : selector.regionSelectorWindows())
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, QuorlinTest::loadedMachineCeilingMs));
    const QRect area = control->geometry();
    ASSERT_TRUE(dragPointerTo(area.topLeft() + QPoint(200, 300), area.topLeft() + QPoint(600, 600)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.isRecording(); }));
    ASSERT_TRUE(stillPresenting());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capsule->state() == PresentationRightCapsule::State::recording; }));
    const QString first = capsule->timecodeText();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return capsule->timecodeText() > first && capsule->timecodeText() >= QStringLiteral("00:02");
    })) << qPrintable(capsule->timecodeText());
    // The narrower capsule has settled where it stays (its panel keeps its centre or edge).
    QRect settled;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QRect now = capsulePanel->geometry();
        const bool still = now == settled && capsulePanel->width() == int(std::ceil(capsule->frameWidth()));
        settled = now;
        if (!still)
            QTest::qWait(200);
        return still;
    }));
    ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("session"))));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return openSessionMenu() != nullptr; }))
        << "the session menu did not open on the first click while the screen records";
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !openSessionMenu(); }));
    ASSERT_TRUE(pressAndReleaseAt(recordedItemCentre(capsule, QStringLiteral("stop"))));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !settings.isRecording(); }));
    ASSERT_TRUE(stillPresenting());
    // The finished file opens in the trim editor; it is not what this test looks at.
    RecordingTrimWindow* editor = nullptr;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* trim = qobject_cast<RecordingTrimWindow*>(widget); trim && trim->isVisible())
                editor = trim;
        }
        return editor != nullptr;
    }));
    editor->close();

    presentation.toggleLecturePresentationFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() == nullptr; }));
    split.join();
    delegate.applicationWillTerminate();
}
