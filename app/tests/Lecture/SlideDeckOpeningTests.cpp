#include <QuorlinApp/Lecture/SlideDeckOpening.h>
#include <QuorlinApp/Lecture/SlideDeckSurfaces.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Drawing/DrawnItem.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include "../Settings/SettingsHarness.h"
#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

QList<DeckFixtures::Page> pagesOf(int count)
{
    QList<DeckFixtures::Page> pages;
    for (int i = 0; i < count; ++i)
        pages.append({ QSizeF(800, 600), 0, Qt::white, {} });
    return pages;
}

// What a load shows the deck on, counted.
struct CountedSurfaces : SlideDeckSurfaces {
    void moveDrawingToolsToMouseScreen() override { ++toolMoves; }
    void applyMode(OverlayMode mode) override { appliedModes.append(mode); }
    QList<DrawingView*> drawingViews() const override { return {}; }
    void refreshPresentationOutputState() override { ++outputRefreshes; }

    int toolMoves = 0;
    QList<OverlayMode> appliedModes;
    int outputRefreshes = 0;
};

// Opening decks as the controller does, with scripted answers to its alerts.
class SlideDeckOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = harness.make();
        opening = std::make_unique<SlideDeckOpening>(*settings, surfaces);
        previousSink = setQuorlinLogSink([this](const QString& line) { log.append(line); });
        SlideDeckOpening::Hooks& hooks = opening->hooks;
        hooks.runFrontmostAlert = [this](QMessageBox* alert, std::function<void()> done) {
            alerts.append(alert->text() + QLatin1Char('|') + alert->informativeText());
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            for (QAbstractButton* button : alert->buttons())
                if (button->text() == answer)
                    button->click();
            done();
        };
    }

    void TearDown() override { setQuorlinLogSink(previousSink); }

    QString deck(const QString& name, int pages)
    {
        const QString path = dir.filePath(name);
        DeckFixtures::writeFile(path, DeckFixtures::pdf(pagesOf(pages)));
        return path;
    }

    void waitUntilIdle()
    {
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !opening->isBusy() && opening->queuedLoads() == 0; }));
    }

    void openAndWait(const QStringList& files)
    {
        opening->openFiles(files);
        waitUntilIdle();
    }

    SlideDeckLoader& loader() { return *settings->slideDeckLoader(); }

    void drawOnPage(int page)
    {
        BlackboardPagesStore& store = *settings->blackboardPagesStore();
        store.ensurePageExists(page);
        BlackboardPageState state = store.snapshot(page);
        state.items.append(DrawnItem(QUuid::createUuid(), DrawShape::line({ 0, 0 }, { 1, 1 }), Qt::red, std::nullopt,
            0.01, false, DrawFillStyle::solid, DrawLineStyle::solid, false, 1.0, 0.0, std::nullopt));
        store.replacePage(page, state);
    }

    int inkCount(int page) const { return settings->blackboardPagesStore()->snapshot(page).items.size(); }

    QStringList linesWith(const QString& part) const { return log.filter(part); }

    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings;
    CountedSurfaces surfaces;
    std::unique_ptr<SlideDeckOpening> opening;
    QTemporaryDir dir;
    QStringList log;
    QStringList alerts;
    QStringList answers;
    QuorlinLogSink previousSink;
};

} // namespace

TEST_F(SlideDeckOpeningTest, AFileHandedOverLoadsIntoDrawingModeOnTheDeckTheme)
{
    settings->setMode(OverlayMode::spotlight);
    settings->setLecturePresentationActive(true);
    openAndWait({ deck(QStringLiteral("week1.pdf"), 3) });
    EXPECT_EQ(loader().pageCount(), 3);
    EXPECT_EQ(settings->mode(), OverlayMode::draw);
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::slideDeck);
    EXPECT_FALSE(settings->lecturePresentationActive());
    EXPECT_EQ(surfaces.toolMoves, 1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(linesWith(QStringLiteral("Quorlin: loadSlideDeck applied url=")).size(), 1);

    // Already drawing: the mode is applied again.
    settings->setBlackboardPageIndex(2);
    drawOnPage(1);
    openAndWait({ dir.filePath(QStringLiteral("week1.pdf")) });
    EXPECT_TRUE(alerts.isEmpty()) << "the same file reloads without asking";
    EXPECT_EQ(surfaces.appliedModes, QList<OverlayMode>({ OverlayMode::draw }));
    EXPECT_EQ(inkCount(1), 1) << "a reload keeps the drawings";
    EXPECT_EQ(settings->blackboardPageIndex(), 0);
}

TEST_F(SlideDeckOpeningTest, ReplacingADeckAsksAndCancelChangesNothing)
{
    openAndWait({ deck(QStringLiteral("a.pdf"), 3) });
    settings->setBlackboardPageIndex(2);
    drawOnPage(2);
    const QString generation = loader().renderGeneration();

    answers = { QStringLiteral("Cancel") };
    openAndWait({ deck(QStringLiteral("b.pdf"), 5) });
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(),
        QStringLiteral(
            "Replace the current slide deck?|Load \"b.pdf\" instead of \"a.pdf\".\nThe current slide position and "
            "per-page drawings will be reset for the new deck."));
    EXPECT_EQ(loader().displayName(), QStringLiteral("a.pdf"));
    EXPECT_EQ(loader().renderGeneration(), generation) << "nothing was reloaded";
    EXPECT_EQ(settings->blackboardPageIndex(), 2);
    EXPECT_EQ(inkCount(2), 1);
    EXPECT_EQ(linesWith(QStringLiteral("Quorlin: loadSlideDeck cancelled replacement current=")).size(), 1);

    answers = { QStringLiteral("Replace") };
    openAndWait({ dir.filePath(QStringLiteral("b.pdf")) });
    EXPECT_EQ(loader().displayName(), QStringLiteral("b.pdf"));
    EXPECT_EQ(loader().pageCount(), 5);
    EXPECT_EQ(settings->blackboardPagesStore()->pageCount(), 1) << "every page's drawings were reset";
    EXPECT_EQ(inkCount(0), 0);
    EXPECT_EQ(settings->blackboardPageIndex(), 0);
    EXPECT_FALSE(settings->blackboardOverlayOpen());
}

TEST_F(SlideDeckOpeningTest, AFailedReplacementBringsThePreviousDeckBack)
{
    openAndWait({ deck(QStringLiteral("five.pdf"), 5) });
    settings->setBlackboardPageIndex(7);
    drawOnPage(3);
    DeckFixtures::writeFile(dir.filePath(QStringLiteral("broken.pdf")), "%PDF-1.4 nothing");

    answers = { QStringLiteral("Replace"), QStringLiteral("OK") };
    openAndWait({ dir.filePath(QStringLiteral("broken.pdf")) });
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts.at(1).startsWith(QStringLiteral("Couldn't open slide deck|Unable to open file: ")))
        << qPrintable(alerts.at(1));
    EXPECT_EQ(loader().displayName(), QStringLiteral("five.pdf"));
    EXPECT_EQ(loader().pageCount(), 5);
    EXPECT_FALSE(loader().loadError());
    EXPECT_EQ(settings->blackboardPageIndex(), 4);
    EXPECT_EQ(inkCount(3), 1) << "drawings are reset only after a successful replacement";
    EXPECT_EQ(linesWith(QStringLiteral("restored previous deck after failure current=")
                  + quorlinQuoted(dir.filePath(QStringLiteral("five.pdf"))))
                  .size(),
        1);

    // A failed first load leaves no deck and still tells the user.
    alerts.clear();
    loader().clear();
    answers = { QStringLiteral("OK") };
    openAndWait({ dir.filePath(QStringLiteral("broken.pdf")) });
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(loader().pageCount(), 0);
}

TEST_F(SlideDeckOpeningTest, AnEmptyOfficeDeckOrAPipeIsRefusedInWordsAndThePreviousDeckStays)
{
    openAndWait({ deck(QStringLiteral("five.pdf"), 5) });
    DeckFixtures::writeFile(dir.filePath(QStringLiteral("empty.pptx")), QByteArray());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.pptx"))).constData(), 0600), 0);
    const struct {
        const char* name;
        const char* alert;
    } cases[] = {
        // An office converter would make one blank page of it, which would replace the deck.
        { "empty.pptx", "Couldn't open slide deck|Unable to open file: The file \u201Cempty.pptx\u201D is empty (0 bytes)." },
        { "pipe.pptx",
            "Couldn't open slide deck|Unable to open file: \u201Cpipe.pptx\u201D is not a regular file (it is a folder, "
            "a pipe or a device)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        answers = { QStringLiteral("Replace"), QStringLiteral("OK") };
        openAndWait({ dir.filePath(QString::fromUtf8(c.name)) });
        ASSERT_FALSE(alerts.isEmpty());
        EXPECT_EQ(alerts.last().toStdString(), c.alert);
        EXPECT_EQ(loader().displayName(), QStringLiteral("five.pdf"));
        EXPECT_EQ(loader().pageCount(), 5);
    }
}

// A file of a kind that does not open is refused at once, before any question about the deck it
// would replace: the loaded deck, its page and its drawings stay as they were.
TEST_F(SlideDeckOpeningTest, AnUnsupportedFileIsRefusedBeforeAnyReplaceQuestion)
{
    openAndWait({ deck(QStringLiteral("week1.pdf"), 3) });
    settings->setBlackboardPageIndex(2);
    drawOnPage(2);
    const QString generation = loader().renderGeneration();
    const struct {
        const char* name;
        bool deckLoaded;
    } cases[] = { { "lesson.odp", true }, { "notes.txt", true }, { "LESSON.ODP", true }, { "lesson.odp", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.deckLoaded)
            loader().clear();
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        DeckFixtures::writeFile(path, "PK\x03\x04 not a deck we open");
        alerts.clear();
        answers = { QStringLiteral("Replace"), QStringLiteral("OK") };
        openAndWait({ path });
        ASSERT_EQ(alerts.size(), 1) << qPrintable(alerts.join(QLatin1Char('\n')));
        EXPECT_EQ(alerts.first(),
            QStringLiteral("Couldn't open slide deck|Unsupported file format. PDF, PPT, PPTX, Keynote, images, and "
                           "videos are supported."));
        if (c.deckLoaded) {
            EXPECT_EQ(loader().displayName(), QStringLiteral("week1.pdf"));
            EXPECT_EQ(loader().renderGeneration(), generation) << "the deck was not touched";
            EXPECT_EQ(settings->blackboardPageIndex(), 2);
            EXPECT_EQ(inkCount(2), 1);
        }
    }
}

TEST_F(SlideDeckOpeningTest, FilesQueueInTheOrderGiven)
{
    const QStringList files { deck(QStringLiteral("1.pdf"), 1), deck(QStringLiteral("2.pdf"), 2),
        deck(QStringLiteral("3.pdf"), 3) };
    answers = { QStringLiteral("Replace"), QStringLiteral("Replace") };
    opening->openFiles(files);
    EXPECT_TRUE(opening->isBusy());
    EXPECT_EQ(opening->queuedLoads(), 2);
    waitUntilIdle();
    const QStringList begun = linesWith(QStringLiteral("Quorlin: loadSlideDeck begin url="));
    ASSERT_EQ(begun.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(begun.at(i).endsWith(quorlinQuoted(files.at(i)))) << qPrintable(begun.at(i));
    EXPECT_EQ(alerts.size(), 2) << "the second and third ask before replacing";
    EXPECT_EQ(loader().displayName(), QStringLiteral("3.pdf"));
}

TEST_F(SlideDeckOpeningTest, TheOpenDialogStartsInTheDecksFolderAndLoadsTheChoice)
{
    openAndWait({ deck(QStringLiteral("current.pdf"), 2) });
    const QString chosen = deck(QStringLiteral("chosen.pdf"), 4);
    QString startFolder;
    QStringList filters;
    int result = QDialog::Rejected;
    opening->hooks.openPanel = [&](QFileDialog& panel, std::function<void(int)> completion) {
        startFolder = panel.directory().absolutePath();
        filters = panel.nameFilters();
        if (result == QDialog::Accepted)
            panel.selectFile(chosen);
        completion(result);
    };
    opening->openSlideDeck(false, false);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !startFolder.isEmpty(); }));
    waitUntilIdle();
    EXPECT_EQ(startFolder, dir.path());
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(
        filters.first().contains(QStringLiteral("*.pptx")) && filters.first().contains(QStringLiteral("*.PDF")));
    EXPECT_EQ(loader().displayName(), QStringLiteral("current.pdf")) << "cancelled";

    const int refreshesBefore = surfaces.outputRefreshes;
    settings->setMode(OverlayMode::none);
    result = QDialog::Accepted;
    answers = { QStringLiteral("Replace") };
    startFolder.clear();
    opening->openSlideDeck(false, false);
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return loader().displayName() == QStringLiteral("chosen.pdf") && !opening->isBusy(); }));
    EXPECT_EQ(settings->mode(), OverlayMode::none) << "the dialog's load leaves the mode alone";
    EXPECT_GT(surfaces.outputRefreshes, refreshesBefore);
    EXPECT_EQ(surfaces.toolMoves, 1);
}

TEST_F(SlideDeckOpeningTest, ClearingTheDeckLeavesTheDeckTheme)
{
    openAndWait({ deck(QStringLiteral("a.pdf"), 3) });
    surfaces.appliedModes.clear();
    opening->clearSlideDeck();
    EXPECT_EQ(loader().pageCount(), 0);
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::transparent);
    EXPECT_EQ(settings->blackboardPageIndex(), 0);
    EXPECT_EQ(settings->blackboardPageCount(), 1);
    EXPECT_EQ(surfaces.appliedModes, QList<OverlayMode>({ OverlayMode::draw }));
}
