// The presenter's right capsule, thumbnail strip and bottom bar in the running application on a
// real X server split into two monitors, used as a presenter does with XTest clicks and keys:
// the strip turns pages, standby edits show on the audience display while typing, the audience
// screen starts from its button, Ctrl+E shows the blackboard there, Ctrl+M shrinks the capsule and
// its restore button brings the tools back; all of it twice in one launch.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/BottomChrome/BottomBarView.h>
#include <QuorlinApp/Presentation/BottomChrome/PresentationStandbyEditor.h>
#include <QuorlinApp/Presentation/BottomChrome/ThumbnailStripView.h>
#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Presentation/RightCapsule/PresentationRightCapsule.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinLectureKit/Backdrop/LectureBackdropView.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include "DeckFixtures.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;
const QList<int> wert { 25, 26, 27, 28 };

QImage grabArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Bright pixels (the standby texts are white on a dark screen).
int brightPixels(const QRect& area)
{
    const QImage image = grabArea(area);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 170)
                ++count;
        }
    }
    return count;
}

QColor pixelAt(const QPoint& global)
{
    return QColor(grabArea(QRect(global, QSize(1, 1))).pixel(0, 0));
}

bool nearInScreenshot(const QColor& a, const QColor& b, int tolerance = 20)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance
        && std::abs(a.blue() - b.blue()) < tolerance;
}

bool clickAt(const QPoint& global)
{
    if (!X11Test::movePointerTo(global.x(), global.y()))
        return false;
    QTest::qWait(40);
    if (!X11Test::pressButton(1))
        return false;
    QTest::qWait(60);
    return X11Test::releaseButton(1);
}

QPoint itemCentre(ChromeItemSurface* surface, const QString& id)
{
    const auto rect = surface->itemRect(id);
    return rect ? surface->mapToGlobal(rect->center().toPoint()) : QPoint(-1, -1);
}

} // namespace

TEST(PresentationChromeX11, PresenterUsesCapsuleStripBarAndStandbyEditor)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    QList<DeckFixtures::Page> pages;
    for (const QColor& fill : { QColor(220, 30, 30), QColor(30, 60, 220), QColor(30, 160, 60), QColor(200, 180, 20) }) {
        DeckFixtures::Page page;
        page.size = QSizeF(960, 540);
        page.fill = fill;
        pages << page;
    }
    ASSERT_TRUE(DeckFixtures::writeFile(deckPath, DeckFixtures::pdf(pages)));

    // The input monitor of the application itself: the pointer's halo learns of the clicks' moves
    // from it, and follows the pointer onto the panels, away from the audience display read below.
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::english);
    settings.setLectureChromeTheme(LectureChromeTheme::dark);
    settings.resetPresentationStandbyText();
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deckPath));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_EQ(loader->pageCount(), 4);

    X11Test::SplitMonitors split(QStringLiteral("CHROME"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));

    PresentationController& presentation = delegate.presentation();
    settings.setLectureTheme(LectureTheme::slideDeck);
    settings.setBlackboardPageIndex(0);
    settings.setBlackboardOverlayOpen(false);
    presentation.toggleLecturePresentationFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.chromeWindows().size() == 4; }));
    QScreen* presenter = delegate.lectureDisplays().presenterScreen();
    QScreen* control = delegate.lectureDisplays().controlScreen();
    ASSERT_TRUE(presenter && control && presenter != control);
    LectureBackdropView* audience = nullptr;
    for (LectureBackdropWindow* backdrop : delegate.lectureDisplays().backdrops()) {
        if (backdrop->geometry() == presenter->geometry())
            audience = backdrop->findChild<LectureBackdropView*>();
    }
    ASSERT_NE(audience, nullptr);

    PresentationChromeWindow* barPanel = presentation.chromeWindow(PresentationChromeSlot::bottomBar);
    PresentationChromeWindow* stripPanel = presentation.chromeWindow(PresentationChromeSlot::thumbnailStrip);
    PresentationChromeWindow* capsulePanel = presentation.chromeWindow(PresentationChromeSlot::rightCapsule);
    PresentationChromeWindow* toolPanel = presentation.chromeWindow(PresentationChromeSlot::toolCapsule);
    auto* bar = qobject_cast<BottomBarView*>(barPanel->view()->slotContent());
    auto* strip = qobject_cast<ThumbnailStripView*>(stripPanel->view()->slotContent());
    auto* capsule = qobject_cast<PresentationRightCapsule*>(capsulePanel->view()->slotContent());
    ASSERT_TRUE(bar && strip && capsule);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(barPanel, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capsulePanel->width() == int(std::ceil(capsule->frameWidth())); }));
    const PresentationChromePalette dark { LectureChromeTheme::dark };
    const QRect standbyBand(presenter->geometry().center() - QPoint(400, 150), QSize(800, 300));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The strip: opened from the bar, its cards turn the pages.
        ASSERT_TRUE(clickAt(itemCentre(bar, QStringLiteral("thumbnails"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return stripPanel->isVisible() && !strip->cards().isEmpty(); }));
        for (const int page : { 2, 3, 0 }) {
            ThumbnailStripCard* card = strip->cards().value(page);
            ASSERT_TRUE(card) << page;
            ASSERT_TRUE(clickAt(card->mapToGlobal(card->rect().center())));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.blackboardPageIndex() == page; })) << page;
        }
        ASSERT_TRUE(clickAt(itemCentre(bar, QStringLiteral("thumbnails"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !stripPanel->isVisible(); }));

        // The standby editor: what is typed shows on the audience display at once.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return audience->showsStandby() && brightPixels(standbyBand) > 0; }));
        ASSERT_TRUE(clickAt(itemCentre(bar, QStringLiteral("presentOptions"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return bar->standbyEditor() && bar->standbyPopup()->isVisible(); }));
        QLineEdit* title = bar->standbyEditor()->titleField();
        ASSERT_TRUE(clickAt(title->mapToGlobal(title->rect().center())));
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, aKey));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, 25)); // w: the title is replaced
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.presentationStandbyTitle() == QStringLiteral("w"); }))
            << qPrintable(settings.presentationStandbyTitle()) << " popup=" << bar->isStandbyEditorOpen() << " focus="
            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none")
            << " active="
            << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none")
            << " popupWidget="
            << (QApplication::activePopupWidget() ? qPrintable(QApplication::activePopupWidget()->objectName())
                                                  : "none");
        QTest::qWait(200);
        const QImage shortTitle = grabArea(standbyBand);
        for (const int key : wert)
            ASSERT_TRUE(X11Test::typeKeyCombination({}, key));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return settings.presentationStandbyTitle() == QStringLiteral("wwert"); }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return grabArea(standbyBand) != shortTitle; }));
        // A click outside closes the editor.
        ASSERT_TRUE(clickAt(control->geometry().center()));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !bar->isStandbyEditorOpen(); }));

        // Start presenting: the button turns accent, the audience display leaves its standby.
        ASSERT_TRUE(clickAt(itemCentre(bar, QStringLiteral("present"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.lecturePresentationActive(); }));
        const QRectF present = *bar->itemRect(QStringLiteral("present"));
        const QPoint fill = bar->mapToGlobal(QPoint(int(present.left()) + 3, int(present.center().y())));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return nearInScreenshot(pixelAt(fill), dark.accent()); }))
            << pixelAt(fill).name().toStdString();
        EXPECT_FALSE(audience->showsStandby());
        EXPECT_EQ(settings.lectureTheme(), LectureTheme::transparent);

        // Ctrl+E, typed into the focused panel: the blackboard on the audience display.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, eKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.lectureTheme() == LectureTheme::blackboard; }))
            << "theme=" << int(settings.lectureTheme()) << " focus="
            << (QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName()) : "none");
        const QPoint corner = presenter->geometry().topLeft() + QPoint(60, 60);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QColor seen = pixelAt(corner);
            return seen.green() > seen.red() + 8 && seen.green() > seen.blue();
        })) << pixelAt(corner).name().toStdString();

        // Ctrl+M: the capsule shrinks to 82 with the tools away; its restore brings them back.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, mKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capsulePanel->width() == 82 && !toolPanel->isVisible(); }))
            << capsulePanel->width();
        EXPECT_FALSE(barPanel->isVisible());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capsule->itemRect(QStringLiteral("restore")).has_value(); }));
        ASSERT_TRUE(clickAt(itemCentre(capsule, QStringLiteral("restore"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return !settings.lectureToolsMinimized() && toolPanel->isVisible() && barPanel->isVisible()
                && capsulePanel->width() > 300;
        }));

        // Stop presenting: the standby again, the button back to its panel colour.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(barPanel, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(clickAt(itemCentre(bar, QStringLiteral("present"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !settings.lecturePresentationActive(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return audience->showsStandby(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return nearInScreenshot(pixelAt(fill), dark.panel2()); }))
            << pixelAt(fill).name().toStdString();
        settings.setLectureTheme(LectureTheme::slideDeck);
        settings.resetPresentationStandbyText();
    }

    settings.setMode(OverlayMode::none);
    QCoreApplication::processEvents();
    delegate.applicationWillTerminate();
}
