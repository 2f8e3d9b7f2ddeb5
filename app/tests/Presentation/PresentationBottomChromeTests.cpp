// The presenter's thumbnail strip, bottom bar and standby editor over a real settings object and
// real PDF decks: badges and tooltips, page turns, the strip switch, the audience-screen button's
// looks and the editor's fields and steppers.
#include "../Settings/SettingsHarness.h"
#include "ChromeSurfaceTestSupport.h"

#include <QuorlinApp/Presentation/BottomChrome/BottomBarView.h>
#include <QuorlinApp/Presentation/BottomChrome/PresentationStandbyEditor.h>
#include <QuorlinApp/Presentation/BottomChrome/ThumbnailStripView.h>
#include <QuorlinApp/Presentation/PresentationPageModel.h>

#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

struct BarFixture {
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    QTemporaryDir dir;
    int toggles = 0;
    int opens = 0;
    int closes = 0;
    int resizes = 0;

    BarFixture()
    {
        setPreferredAppLanguage(AppLanguage::english);
        settings->setMode(OverlayMode::presentation);
        settings->setLectureChromeTheme(LectureChromeTheme::dark);
    }
    // Loads a real PDF of `pages` pages into the settings' loader.
    bool loadDeck(int pages)
    {
        QList<DeckFixtures::Page> list;
        for (int i = 0; i < pages; ++i) {
            DeckFixtures::Page page;
            page.size = QSizeF(160, 90);
            page.fill = QColor::fromHsv((i * 37) % 360, 200, 220);
            list << page;
        }
        const QString path = dir.filePath(QStringLiteral("deck%1.pdf").arg(pages));
        if (!DeckFixtures::writeFile(path, DeckFixtures::pdf(list)))
            return false;
        SlideDeckLoader* loader = settings->slideDeckLoader();
        QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
        loader->load(QUrl::fromLocalFile(path));
        if (!(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs)))
            return false;
        settings->setLectureTheme(LectureTheme::slideDeck);
        settle();
        return loader->pageCount() == pages;
    }
    std::unique_ptr<BottomBarView> bar()
    {
        BottomBarView::Actions actions;
        actions.goToPage = [this](int index) { PresentationPageModel::goToPage(*settings, index); };
        actions.onToggleOutput = [this] { ++toggles; };
        actions.onOpenDeck = [this] { ++opens; };
        actions.onClose = [this] { ++closes; };
        actions.scheduleBottomChromeResize = [this] { ++resizes; };
        auto view = std::make_unique<BottomBarView>(*settings, 900, std::move(actions));
        view->show();
        settle();
        return view;
    }
};

} // namespace

TEST(ThumbnailStrip, BadgesAndTooltips)
{
    struct Case {
        int index;
        int pageCount;
        QString badge;
        QString tooltip;
    };
    const Case cases[] = {
        { 0, 0, QStringLiteral("--"), QStringLiteral("No slides") },
        { 0, 5, QStringLiteral("01"), QStringLiteral("Go to page 1") },
        { 2, 5, QStringLiteral("03"), QStringLiteral("Go to page 3") },
        { 8, 12, QStringLiteral("09"), QStringLiteral("Go to page 9") },
        { 9, 12, QStringLiteral("10"), QStringLiteral("Go to page 10") },
        { 99, 120, QStringLiteral("100"), QStringLiteral("Go to page 100") },
    };
    setPreferredAppLanguage(AppLanguage::english);
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbnailStripCard::badgeText(c.index, c.pageCount), c.badge);
        EXPECT_EQ(ThumbnailStripCard::tooltipText(c.index, c.pageCount), c.tooltip);
    }
}

TEST(ThumbnailStrip, WithoutPagesOneDisabledCard)
{
    BarFixture f;
    f.settings->setLectureTheme(LectureTheme::slideDeck);
    int turns = 0;
    ThumbnailStripView strip(*f.settings, [&](int) { ++turns; });
    strip.resize(800, 132);
    strip.show();
    settle();
    ASSERT_EQ(strip.cards().size(), 1);
    ThumbnailStripCard* card = strip.cards().first();
    EXPECT_EQ(card->badge(), QStringLiteral("--"));
    EXPECT_TRUE(card->isCurrent());
    EXPECT_FALSE(card->isEnabled());
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(turns, 0);
}

TEST(ThumbnailStrip, BuildsOnlyTheCardsInViewOfALongDeck)
{
    BarFixture f;
    ASSERT_TRUE(f.loadDeck(3000));
    ThumbnailStripView strip(*f.settings, [&](int index) { PresentationPageModel::goToPage(*f.settings, index); });
    strip.resize(800, 132);
    strip.show();
    settle();
    // 800 points hold five cards of 156 with their spacing.
    EXPECT_LE(strip.cards().size(), 6);
    EXPECT_EQ(strip.cards().firstKey(), 0);
    EXPECT_EQ(strip.contentWidth(), 2 * 14 + 3000 * 156 + 2999 * 12);

    // A click turns to the card's page; the selection follows.
    QTest::mouseClick(strip.cards().value(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.settings->blackboardPageIndex(), 2);
    EXPECT_TRUE(strip.cards().value(2)->isCurrent());
    EXPECT_FALSE(strip.cards().value(0)->isCurrent());

    // Scrolling far makes the cards there and drops those left behind; never all 3000.
    strip.setScrollOffset(14 + 168 * 1500);
    settle();
    EXPECT_LE(strip.cards().size(), 6);
    EXPECT_EQ(strip.cards().firstKey(), 1500);
    for (ThumbnailStripCard* card : strip.cards())
        EXPECT_TRUE(strip.rect().intersects(card->geometry()));
    // The wheel scrolls too, and the row stops at its ends.
    QWheelEvent wheel(QPointF(100, 60), strip.mapToGlobal(QPointF(100, 60)), QPoint(), QPoint(0, -240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&strip, &wheel);
    EXPECT_EQ(strip.scrollOffset(), 14 + 168 * 1500 + 120);
    strip.setScrollOffset(-50);
    EXPECT_EQ(strip.scrollOffset(), 0);
    strip.setScrollOffset(std::numeric_limits<int>::max());
    EXPECT_EQ(strip.scrollOffset(), strip.contentWidth() - 800);
    EXPECT_EQ(strip.cards().lastKey(), 2999);
    // The strip does not scroll to the current page by itself.
    PresentationPageModel::goToPage(*f.settings, 0);
    settle();
    EXPECT_EQ(strip.scrollOffset(), strip.contentWidth() - 800);
}

TEST(BottomBar, PageButtonsCounterAndSwitch)
{
    BarFixture f;
    // One board page: no page buttons and no counter.
    f.settings->setLectureTheme(LectureTheme::blackboard);
    auto bar = f.bar();
    EXPECT_EQ(ids(*bar),
        (QStringList { QStringLiteral("thumbnails"), QStringLiteral("load"), QStringLiteral("present"),
            QStringLiteral("presentOptions"), QStringLiteral("exit") }));

    // Twelve deck pages.
    ASSERT_TRUE(f.loadDeck(12));
    struct Case {
        int index;
        bool previous;
        bool next;
        QString left;
    };
    for (const Case& c : { Case { 11, true, false, QStringLiteral("0 pages left") },
             Case { 0, false, true, QStringLiteral("11 pages left") },
             Case { 40, true, false, QStringLiteral("0 pages left") } }) {
        f.settings->setBlackboardPageIndex(c.index);
        settle();
        EXPECT_EQ(bar->item(QStringLiteral("previousPage"))->enabled, c.previous) << c.index;
        EXPECT_EQ(bar->item(QStringLiteral("nextPage"))->enabled, c.next) << c.index;
        EXPECT_EQ(bar->item(QStringLiteral("pageCounter"))->bubbleTooltip, c.left) << c.index;
    }
    f.settings->setBlackboardPageIndex(0);
    settle();
    clickItem(bar.get(), QStringLiteral("nextPage"));
    clickItem(bar.get(), QStringLiteral("nextPage"));
    EXPECT_EQ(f.settings->blackboardPageIndex(), 2);
    clickItem(bar.get(), QStringLiteral("previousPage"));
    EXPECT_EQ(f.settings->blackboardPageIndex(), 1);

    // The blackboard on its last page: next makes a new page.
    f.settings->setLectureTheme(LectureTheme::blackboard);
    const int boardPages = PresentationPageModel::pageCount(*f.settings);
    PresentationPageModel::goToPage(*f.settings, boardPages - 1);
    settle();
    EXPECT_TRUE(bar->item(QStringLiteral("nextPage"))->enabled);
    clickItem(bar.get(), QStringLiteral("nextPage"));
    EXPECT_EQ(PresentationPageModel::pageCount(*f.settings), boardPages + 1);
    EXPECT_EQ(f.settings->blackboardPageIndex(), boardPages);

    // The strip switch, twice: back where it was, the panels resized each time.
    const bool open = f.settings->blackboardOverlayOpen();
    clickItem(bar.get(), QStringLiteral("thumbnails"));
    EXPECT_EQ(f.settings->blackboardOverlayOpen(), !open);
    settle();
    EXPECT_EQ(bar->item(QStringLiteral("thumbnails"))->bubbleTooltip,
        open ? QStringLiteral("Open slide thumbnails") : QStringLiteral("Close thumbnails"));
    clickItem(bar.get(), QStringLiteral("thumbnails"));
    EXPECT_EQ(f.settings->blackboardOverlayOpen(), open);
    EXPECT_EQ(f.resizes, 2);

    clickItem(bar.get(), QStringLiteral("load"));
    clickItem(bar.get(), QStringLiteral("exit"));
    EXPECT_EQ(f.opens, 1);
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(bar->item(QStringLiteral("exit"))->bubbleTooltip, QStringLiteral("Exit presentation mode"));
}

TEST(BottomBar, PresentButtonLooks)
{
    BarFixture f;
    const PresentationChromePalette dark { LectureChromeTheme::dark };
    auto bar = f.bar();
    struct Case {
        bool active;
        quint32 presenter;
        quint32 control;
        QString title;
        QColor fill;
        bool acts;
        QString tooltip;
    };
    const Case cases[] = {
        { true, 2, 1, QStringLiteral("Stop presenting"), dark.accent(), true,
            QStringLiteral("Start / stop the audience screen") },
        { false, 2, 1, QStringLiteral("Start presenting"), dark.panel2(), true,
            QStringLiteral("Start / stop the audience screen") },
        { false, 1, 1, QStringLiteral("Need display"), blend(dark.panel2(), 0.72, dark.panel()), false,
            QStringLiteral("A separate presentation display is required.") },
        // Output on with the displays now equal: it can still be stopped.
        { true, 1, 1, QStringLiteral("Stop presenting"), dark.accent(), true,
            QStringLiteral("Start / stop the audience screen") },
    };
    for (const Case& c : cases) {
        f.settings->setLecturePresentationActive(c.active);
        f.settings->setPresenterDisplayID(c.presenter);
        f.settings->setControlDisplayID(c.control);
        settle();
        EXPECT_EQ(bar->presentControlState().title(), c.title);
        EXPECT_EQ(bar->item(QStringLiteral("present"))->bubbleTooltip, c.tooltip);
        const QRectF button = *bar->itemRect(QStringLiteral("present"));
        const QColor seen = bar->grab().toImage().pixelColor(QPoint(int(button.left()) + 4, int(button.center().y())));
        EXPECT_TRUE(near(seen, c.fill)) << qPrintable(c.title) << " " << seen.name().toStdString();
        const int before = f.toggles;
        clickItem(bar.get(), QStringLiteral("present"));
        EXPECT_EQ(f.toggles - before, c.acts ? 1 : 0) << qPrintable(c.title);
    }
}

TEST(StandbyEditor, TemplatesFieldsAndSteppers)
{
    BarFixture f;
    f.settings->resetPresentationStandbyText();
    auto bar = f.bar();
    clickItem(bar.get(), QStringLiteral("presentOptions"));
    ASSERT_TRUE(bar->isStandbyEditorOpen());
    PresentationStandbyEditor* editor = bar->standbyEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->width(), 340);
    // Fresh: Before marked, 34pt and 16pt; only title and message have a stepper.
    EXPECT_EQ(editor->activeTemplateIds(), QList<QString> { QStringLiteral("beforeStart") });
    EXPECT_EQ(editor->titleStepper().reading->text(), QStringLiteral("34pt"));
    EXPECT_EQ(editor->messageStepper().reading->text(), QStringLiteral("16pt"));
    const QList<QWidget*> children = editor->findChildren<QWidget*>();
    EXPECT_EQ(std::count_if(children.cbegin(), children.cend(),
                  [](QWidget* widget) { return widget->toolTip() == QStringLiteral("Font size (pt)"); }),
        2);
    // Two columns of templates.
    const QList<QAbstractButton*>& buttons = editor->templateButtons();
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_EQ(buttons[4]->x(), buttons[0]->x());

    // Break keeps the sizes.
    f.settings->setPresentationStandbyTitleSize(60);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(editor->activeTemplateIds(), QList<QString> { QStringLiteral("break") });
    EXPECT_EQ(f.settings->presentationStandbyTitleSize(), 60);
    EXPECT_EQ(editor->titleField()->text(), f.settings->presentationStandbyTitle());

    // Steppers: disabled within 0.001 of a bound; out-of-range sizes step toward the range; a
    // size that is not a number reads "—" and steps from the default.
    struct Case {
        double stored;
        QString reading;
        bool minus;
        bool plus;
        bool clickPlus;
        double after;
    };
    const Case cases[] = {
        { 16, QStringLiteral("16pt"), false, true, true, 17 },
        { 16.0005, QStringLiteral("16pt"), false, true, false, 16.0005 },
        { 95.5, QStringLiteral("96pt"), true, true, true, 96 },
        { 96, QStringLiteral("96pt"), true, false, false, 95 },
        { 100, QStringLiteral("100pt"), true, false, false, 99 },
        { 33.5, QStringLiteral("34pt"), true, true, false, 32.5 },
        { std::numeric_limits<double>::quiet_NaN(), QString::fromUtf8("—"), true, true, false, 33 },
        { std::numeric_limits<double>::infinity(), QString::fromUtf8("—"), true, true, true, 35 },
    };
    const PresentationStandbyEditor::Stepper& title = editor->titleStepper();
    for (const Case& c : cases) {
        f.settings->setPresentationStandbyTitleSize(c.stored);
        settle();
        EXPECT_EQ(title.reading->text(), c.reading) << c.stored;
        EXPECT_EQ(title.minus->isEnabled(), c.minus) << c.stored;
        EXPECT_EQ(title.plus->isEnabled(), c.plus) << c.stored;
        QTest::mouseClick(c.clickPlus ? title.plus : title.minus, Qt::LeftButton);
        settle();
        EXPECT_DOUBLE_EQ(f.settings->presentationStandbyTitleSize(), c.after) << c.stored;
    }
    f.settings->setPresentationStandbyTitleSize(96);
    settle();
    EXPECT_FALSE(title.plus->isEnabled()) << "95.5 stepped up to 96 stops there";
    f.settings->setPresentationStandbyMessageSize(10);
    settle();
    EXPECT_FALSE(editor->messageStepper().minus->isEnabled());

    // Every keystroke writes; the text stays as typed (plain, no limit); an empty title is stored.
    editor->titleField()->clear();
    QTest::keyClicks(editor->titleField(), QStringLiteral("<b>Hi</b>"));
    EXPECT_EQ(f.settings->presentationStandbyTitle(), QStringLiteral("<b>Hi</b>"));
    editor->titleField()->selectAll();
    QTest::keyClick(editor->titleField(), Qt::Key_Backspace);
    EXPECT_EQ(f.settings->presentationStandbyTitle(), QString());
    editor->messageEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->messageEditor(), QStringLiteral("!"));
    EXPECT_TRUE(f.settings->presentationStandbyMessage().endsWith(QLatin1Char('!'))) << qPrintable(
        f.settings->presentationStandbyMessage()) << " | " << qPrintable(editor->messageEditor()->toPlainText());
    QTest::keyClicks(editor->footerField(), QStringLiteral("x"));
    EXPECT_TRUE(f.settings->presentationStandbyFooter().endsWith(QLatin1Char('x')));
    EXPECT_TRUE(editor->activeTemplateIds().isEmpty());

    // Reset: the defaults, Before marked again.
    QTest::mouseClick(editor->resetButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(editor->activeTemplateIds(), QList<QString> { QStringLiteral("beforeStart") });
    EXPECT_EQ(editor->titleStepper().reading->text(), QStringLiteral("34pt"));
    EXPECT_EQ(editor->titleField()->text(), PresentationStandbyDefaults::title());

    // A template applied in Korean is no longer marked in English.
    setPreferredAppLanguage(AppLanguage::korean);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(editor->activeTemplateIds(), QList<QString> { QStringLiteral("resumeSoon") });
    setPreferredAppLanguage(AppLanguage::english);
    EXPECT_TRUE(editor->activeTemplateIds().isEmpty());

    // The options button twice opens and closes the editor.
    bar->setStandbyEditorOpen(false);
    settle();
    EXPECT_FALSE(bar->isStandbyEditorOpen());
}
