// The replay window's tool bar, session row actions (menu, rename, tags, bundles, books, merge)
// and the split at the playhead, driven offscreen with the fake player.
#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Replay/ReplayTimelineControls.h>
#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Replay/SessionReplayIndex.h>
#include <QuorlinLectureKit/Replay/SessionReplaySidebar.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>
#include <QuorlinPlatform/Documents/LibreOfficeDeckConverter.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "../Bundles/ZipFixtures.h"
#include "DeckFixtures.h"
#include "Replay/ReplayFolderStorage.h"
#include "Sessions/SessionAudioFixtures.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

// LibreOffice, counting the decks it converts.
class CountingConverter : public OfficeDeckConverter {
public:
    bool isAvailable() const override { return real_.isAvailable(); }
    Result convertToPDF(const QString& sourcePath, const QString& outputPath, const QString& privateDir,
        std::chrono::milliseconds limit, const std::function<bool()>& cancelled) override
    {
        ++conversions;
        return real_.convertToPDF(sourcePath, outputPath, privateDir, limit, cancelled);
    }
    std::atomic<int> conversions { 0 };

private:
    LibreOfficeDeckConverter real_;
};

SerializedDrawnItem line(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0.0 };
    item.shape.to = { x, 1.0 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 0.02;
    return item;
}

struct Fixture {
    QTemporaryDir dir;
    FolderStorage storage;
    std::unique_ptr<SessionReplayWindow> window;

    Fixture()
    {
        storage.folder = dir.filePath(QStringLiteral("sessions"));
        QDir().mkpath(storage.folder);
        window = std::make_unique<SessionReplayWindow>(
            storage, std::nullopt, nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    }
    ~Fixture()
    {
        QuorlinModalRouter::setRunAlert({});
        QuorlinModalRouter::setRunPanel({});
    }
    SessionReplayView& view() { return window->view(); }
    QString path(const QString& name) const { return QDir(storage.folder).filePath(name); }
    QString write(const QString& name, const LectureSession& session)
    {
        EXPECT_TRUE(session.write(path(name)));
        return path(name);
    }
    static LectureSession session(QList<SessionTimedEvent> events, std::optional<QString> title = std::nullopt)
    {
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.events = std::move(events);
        session.title = std::move(title);
        return session;
    }
    // Shows the window and waits for its session list (read on a worker).
    void show()
    {
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !view().library().isLoading(); }));
    }
    SessionLibrary::Entry entry(const QString& name)
    {
        view().library().refresh();
        for (const SessionLibrary::Entry& each : view().library().entries()) {
            if (each.name == name)
                return each;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }
    // Every file under the temporary folder, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir.path()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

// The menu's enabled, visible item texts from the top (separators as "-").
QStringList itemTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            texts.append(QStringLiteral("-"));
        else if (action->isVisible())
            texts.append(action->text());
    }
    return texts;
}

QAction* item(QMenu& menu, const QString& name)
{
    for (QAction* action : menu.actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Chooses a menu item as the user would: the action runs on the next turn, after the menu closed.
void choose(QMenu& menu, const QString& name)
{
    QAction* action = item(menu, name);
    ASSERT_TRUE(action) << name.toStdString();
    action->trigger();
    QApplication::processEvents();
}

// The visible tool bar controls from left to right, by object name.
QStringList visibleControls(SessionReplayView& view)
{
    QStringList names;
    QList<QWidget*> widgets;
    for (QWidget* widget : view.toolbar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget->isVisibleTo(view.toolbar()) && !widget->objectName().isEmpty())
            widgets.append(widget);
    }
    std::sort(widgets.begin(), widgets.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QWidget* widget : widgets)
        names.append(widget->objectName());
    return names;
}

TEST(SessionReplayToolbar, ControlsFollowTheLoadedSessionWithTheExportsConnected)
{
    Fixture fixture;
    fixture.window->resize(1400, 680);
    fixture.show();
    SessionReplayView& view = fixture.view();
    // The exports connect their controls when the view is made: the list's button shows at once.
    EXPECT_TRUE(view.exportControlsAvailable());
    EXPECT_EQ(visibleControls(view),
        QStringList({ "replaySidebarToggle", "replayOpenFile", "replayExportLibraryCSV", "replayImportBundle" }));

    view.setExportControlsAvailable(true);
    EXPECT_TRUE(view.libraryCSVButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.libraryCSVButton()->isEnabled()) << "the library is empty";
    EXPECT_FALSE(view.videoExportButton()->isVisibleTo(&view)) << "no session loaded";

    struct Case {
        const char* name;
        QList<SessionTimedEvent> events;
        QStringList controls;
        bool videoEnabled;
        const char* summary;
    };
    const QStringList base { "replaySidebarToggle", "replayOpenFile", "replaySessionName" };
    const QStringList loadedExports { "replayExportLibraryCSV", "replayImportBundle", "replaySessionSummary",
        "replayExportAnnotationsPNG" };
    const Case cases[] = {
        { "long.json", { { 0, SessionEvent::slideChanged(0) }, { 90.5, SessionEvent::slideChanged(1) } },
            base + loadedExports + QStringList { "replayExportVideo", "replayExportSettings" }, true,
            "2 events · 01:30" },
        { "short.json", { { 0.2, SessionEvent::slideChanged(0) } },
            base + loadedExports + QStringList { "replayExportVideo", "replayExportSettings" }, false,
            "1 events · 00:00" },
    };
    for (const Case& c : cases) {
        view.model().load(QUrl::fromLocalFile(fixture.write(c.name, Fixture::session(c.events))));
        view.library().refresh();
        QApplication::processEvents();
        EXPECT_EQ(visibleControls(view), c.controls) << c.name;
        EXPECT_EQ(view.videoExportButton()->isEnabled(), c.videoEnabled) << c.name;
        EXPECT_EQ(view.findChild<QLabel*>("replaySessionSummary")->text(), c.summary) << c.name;
        EXPECT_TRUE(view.libraryCSVButton()->isEnabled()) << "the library lists sessions now";
    }
    view.setExporting(true);
    view.model().load(QUrl::fromLocalFile(fixture.path("long.json")));
    EXPECT_FALSE(view.videoExportButton()->isEnabled()) << "one export at a time";

    // The settings button toggles the popover state the exports show.
    QList<bool> announced;
    QObject::connect(&view, &SessionReplayView::showExportOptionsChanged, [&](bool shown) { announced.append(shown); });
    view.exportSettingsButton()->click();
    view.exportSettingsButton()->click();
    EXPECT_EQ(announced, QList<bool>({ true, false }));
}

TEST(SessionReplayToolbar, FileCommandsRouteByLowerCasedExtensionAndBooksGetFreeNames)
{
    Fixture fixture;
    fixture.show();
    SessionReplayView& view = fixture.view();
    EXPECT_EQ(SessionReplayView::openableExtensions(),
        QStringList({ "json", "quorlinsession", "vostiksession", "quorlinbook", "vostikbook" }));

    // A bundle whose extension is upper case is still a bundle, and lands in the session folder.
    const QString source = fixture.dir.filePath("lecture.json");
    ASSERT_TRUE(
        Fixture::session({ { 0, SessionEvent::slideChanged(0) }, { 4, SessionEvent::slideChanged(1) } }).write(source));
    const QString bundle = fixture.dir.filePath("X.QUORLINSESSION");
    ASSERT_FALSE(SessionBundleExporter::exportBundle(source, bundle));
    view.openExternalURL(QUrl::fromLocalFile(bundle));
    // The bundle is unpacked and its session read on workers, and published on later turns.
    EXPECT_TRUE(view.isImporting());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.isImporting() && !view.model().isLoading(); }));
    ASSERT_TRUE(view.model().sessionURL());
    EXPECT_EQ(QFileInfo(view.model().sessionURL()->toLocalFile()).dir().path(), QDir(fixture.storage.folder).path());
    EXPECT_EQ(view.library().entries().size(), 1);

    // A session opened while a bundle unpacks is the one shown; the bundle's still lands in the list.
    view.openExternalURL(QUrl::fromLocalFile(bundle));
    view.openExternalURL(QUrl::fromLocalFile(source));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.isImporting() && !view.model().isLoading(); }));
    EXPECT_EQ(view.model().sessionURL(), QUrl::fromLocalFile(source));
    EXPECT_EQ(view.library().entries().size(), 2);

    // Two bundles handed over at once: both land, the later one is shown.
    const QString otherSource = fixture.dir.filePath("other.json");
    ASSERT_TRUE(Fixture::session({ { 0, SessionEvent::slideChanged(0) } }).write(otherSource));
    const QString otherBundle = fixture.dir.filePath("other.quorlinsession");
    ASSERT_FALSE(SessionBundleExporter::exportBundle(otherSource, otherBundle));
    view.openExternalURL(QUrl::fromLocalFile(bundle));
    view.openExternalURL(QUrl::fromLocalFile(otherBundle));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.isImporting() && !view.model().isLoading(); }));
    ASSERT_TRUE(view.model().sessionURL());
    EXPECT_TRUE(view.model().sessionURL()->fileName().startsWith("other"))
        << view.model().sessionURL()->fileName().toStdString();
    EXPECT_EQ(view.library().entries().size(), 4);

    // The same book imported three times keeps three copies.
    SessionBookStore store([&] { return std::optional<QString>(fixture.dir.filePath("elsewhere")); });
    const auto made = store.createBook(QStringLiteral("lecture"));
    ASSERT_TRUE(made);
    const QString bookFile = *store.fileURL(*made);
    QList<QUuid> imported;
    QObject::connect(&view, &SessionReplayView::bookImported, [&](const QUuid& id) { imported.append(id); });
    const QString upper = fixture.dir.filePath("lecture.QUORLINBOOK");
    ASSERT_TRUE(QFile::copy(bookFile, upper));
    for (int i = 0; i < 3; ++i)
        view.openExternalURL(QUrl::fromLocalFile(upper));
    EXPECT_EQ(imported, QList<QUuid>({ made->id, made->id, made->id }));
    QStringList books = QDir(fixture.path("Books")).entryList(QDir::Files);
    books.sort();
    EXPECT_EQ(books, QStringList({ "lecture-2.QUORLINBOOK", "lecture-3.QUORLINBOOK", "lecture.QUORLINBOOK" }));
    EXPECT_EQ(SessionReplayView::uniqueDestination("lecture.QUORLINBOOK", fixture.path("Books")),
        fixture.path("Books/lecture-4.QUORLINBOOK"));

    // The open panel offers the five extensions in both cases and hands the choice on.
    QString filter;
    QuorlinModalRouter::setRunPanel([&](QFileDialog& panel) {
        filter = panel.nameFilters().join(";");
        panel.selectFile(source);
        return int(QDialog::Accepted);
    });
    view.openFile();
    EXPECT_TRUE(filter.contains("*.quorlinbook *.QUORLINBOOK")) << filter.toStdString();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.model().isLoading(); }));
    EXPECT_EQ(view.model().sessionURL(), QUrl::fromLocalFile(source));
}

TEST(SessionReplayToolbar, ACraftedBundleShowsImportFailedAndWritesNothing)
{
    Fixture fixture;
    fixture.show();
    const QString bundle = fixture.dir.filePath("slip.quorlinsession");
    ASSERT_TRUE(ZipFixtures::python(QStringLiteral("import sys, zipfile\n"
                                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                   "    z.writestr('session.json', '{}')\n"
                                                   "    z.writestr('../../evil.json', 'x')\n"),
        { bundle }));
    const QStringList before = fixture.allFiles();
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text());
        return 0;
    });
    fixture.view().openExternalURL(QUrl::fromLocalFile(bundle));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList({ "Import failed" }));
    EXPECT_EQ(fixture.allFiles(), before);
    EXPECT_FALSE(fixture.view().model().sessionURL());
}

TEST(SessionReplayRows, MenuOffersTheMergeItemsOfItsStateAndBooksOnlyWhenThereAreAny)
{
    Fixture fixture;
    fixture.write("a.json", Fixture::session({ { 0, SessionEvent::slideChanged(0) } }, QStringLiteral("Algebra")));
    fixture.write("b.json", Fixture::session({ { 0, SessionEvent::slideChanged(0) } }, QStringLiteral("Biology")));
    fixture.show();
    SessionReplayView& view = fixture.view();
    const SessionLibrary::Entry a = fixture.entry("a.json");
    const SessionLibrary::Entry b = fixture.entry("b.json");
    const QStringList head { "Rename", "Edit tags…", "Show in Folder", "Export as Bundle…", "-" };
    const QStringList tail { "-", "Delete…" };

    EXPECT_EQ(itemTexts(*view.makeRowMenu(a)), head + QStringList { "Mark as merge base" } + tail);
    choose(*view.makeRowMenu(a), "markMergeBase");
    ASSERT_TRUE(view.mergeSelection());
    EXPECT_TRUE(view.mergePendingBanner()->isVisible());
    EXPECT_TRUE(view.mergePendingBanner()->findChild<WrappedTextLabel*>("replayMergePendingText")->text().contains("'Algebra'"));
    EXPECT_EQ(itemTexts(*view.makeRowMenu(a)), head + QStringList { "Cancel merge" } + tail);
    EXPECT_EQ(itemTexts(*view.makeRowMenu(b)), head + QStringList({ "Merge after Algebra", "Cancel merge" }) + tail);
    choose(*view.makeRowMenu(b), "cancelMerge");
    EXPECT_FALSE(view.mergeSelection());
    EXPECT_FALSE(view.mergePendingBanner()->isVisible());

    const auto book = view.bookStore().createBook(QStringLiteral("Unit & 1"));
    ASSERT_TRUE(book);
    const std::unique_ptr<QMenu> menu = view.makeRowMenu(a);
    auto* books = menu->findChild<QMenu*>("addToBook");
    ASSERT_TRUE(books);
    ASSERT_EQ(books->actions().size(), 1);
    EXPECT_EQ(books->actions().first()->text(), "Unit && 1") << "a title is never a shortcut";
    for (int i = 0; i < 2; ++i)
        books->actions().first()->trigger();
    EXPECT_EQ(view.bookStore().books().first().sessionFiles, QStringList({ "a.json" })) << "listed once";
}

// Renaming in place starts with the whole old title selected: what the user types replaces it. A
// list read again while they type (the folder changed) keeps what they typed as it is.
TEST(SessionReplayRows, RenameSelectsTheOldTitleSoTypingReplacesIt)
{
    const struct {
        const char* file;
        std::optional<QString> title;
    } cases[] = { { "titled.json", QStringLiteral("office3.pptx") }, { "untitled.json", std::nullopt } };
    Fixture fixture;
    for (const auto& c : cases)
        fixture.write(c.file, Fixture::session({ { 0, SessionEvent::slideChanged(0) } }, c.title));
    fixture.show();
    SessionReplayView& view = fixture.view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString shown = fixture.entry(c.file).displayTitle();
        choose(*view.makeRowMenu(fixture.entry(c.file)), "rename");
        QApplication::processEvents();
        QLineEdit* editor = view.sidebar()->titleEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->selectedText(), shown);
        EXPECT_EQ(editor->window()->focusWidget(), editor) << "the keys go to the title";

        QTest::keyClicks(editor, QStringLiteral("Office"));
        view.sidebar()->rebuild();
        QApplication::processEvents();
        editor = view.sidebar()->titleEditor();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->hasSelectedText());
        QTest::keyClicks(editor, QStringLiteral(" lesson"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(LectureSession::load(fixture.path(c.file))->title, QStringLiteral("Office lesson"));
    }
}

TEST(SessionReplayRows, RenameTrimsOrDropsTheTitleAndTagsAreSplitAtCommas)
{
    Fixture fixture;
    fixture.write("a.json", Fixture::session({ { 0, SessionEvent::slideChanged(0) } }, QStringLiteral("Old")));
    fixture.show();
    SessionReplayView& view = fixture.view();

    const struct {
        const char* typed;
        std::optional<QString> stored;
    } renames[] = { { "  Limits\t", QStringLiteral("Limits") }, { "   ", std::nullopt } };
    for (const auto& c : renames) {
        choose(*view.makeRowMenu(fixture.entry("a.json")), "rename");
        QLineEdit* editor = view.sidebar()->titleEditor();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(view.sidebar()->rows().isEmpty());
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(view.editingEntry());
        EXPECT_FALSE(view.sidebar()->titleEditor());
        EXPECT_EQ(LectureSession::load(fixture.path("a.json"))->title, c.stored) << c.typed;
    }
    // Rename on a row without a title starts from the title shown.
    choose(*view.makeRowMenu(fixture.entry("a.json")), "rename");
    EXPECT_EQ(view.sidebar()->titleEditor()->text(), fixture.entry("a.json").displayTitle());

    QString shownField;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        auto* field = box.findChild<QLineEdit*>("tagsField");
        shownField = field->text();
        field->setText(QStringLiteral("math, , Q1 ,math"));
        return int(QuorlinAlert::firstButtonReturn);
    });
    view.editTagsPrompt(fixture.entry("a.json"));
    EXPECT_EQ(fixture.entry("a.json").tags, QStringList({ "math", "Q1", "math" }));
    view.editTagsPrompt(fixture.entry("a.json"));
    EXPECT_EQ(shownField, "math, Q1, math");
    EXPECT_EQ(SessionReplayView::parsedTags(" , ,"), QStringList());
}

TEST(SessionReplayRows, BundleExportProposesTheSessionStemAndReportsUnderExportFailed)
{
    Fixture fixture;
    const QString json = fixture.write(
        "session-2024-03-05T09-00-00Z.json", Fixture::session({ { 0, SessionEvent::slideChanged(0) } }));
    fixture.show();
    SessionReplayView& view = fixture.view();
    const SessionLibrary::Entry entry = fixture.entry(QFileInfo(json).fileName());

    QString proposed;
    const QString target = fixture.dir.filePath("out/exported");
    QDir().mkpath(fixture.dir.filePath("out"));
    QuorlinModalRouter::setRunPanel([&](QFileDialog& panel) {
        proposed = panel.selectedFiles().value(0);
        panel.selectFile(target);
        return int(QDialog::Accepted);
    });
    // The finished bundle is shown in its folder; where no program here opens folders, an alert
    // says so.
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text() + " / " + box.informativeText());
        return 0;
    });
    view.exportSessionBundle(entry);
    EXPECT_EQ(QFileInfo(proposed).fileName(), "session-2024-03-05T09-00-00Z.quorlinsession");
    EXPECT_TRUE(QFile::exists(target + ".quorlinsession"));

    alerts.clear();
    QFile::remove(json);
    view.exportSessionBundle(entry);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList({ "Export failed / No session to bundle" }));
}

TEST(SessionReplayRows, MergeLoadsTheJoinedSessionOrReportsAndAlwaysClearsTheBase)
{
    Fixture fixture;
    fixture.write(
        "a.json", Fixture::session({ { 0, SessionEvent::slideChanged(0) }, { 3, SessionEvent::slideChanged(1) } }));
    fixture.write(
        "b.json", Fixture::session({ { 0, SessionEvent::slideChanged(2) }, { 2, SessionEvent::slideChanged(3) } }));
    fixture.show();
    SessionReplayView& view = fixture.view();

    view.setMergeSelection(fixture.entry("a.json"));
    int finished = 0;
    QObject::connect(&view, &SessionReplayView::mergeFinished, [&] { ++finished; });
    choose(*view.makeRowMenu(fixture.entry("b.json")), "mergeAfter");
    EXPECT_TRUE(view.isMerging());
    EXPECT_TRUE(view.mergePendingBanner()->isVisible()) << "the base stays marked while the merge runs";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished == 1; }));
    EXPECT_FALSE(view.isMerging());
    EXPECT_FALSE(view.mergeSelection());
    ASSERT_TRUE(view.model().session());
    EXPECT_DOUBLE_EQ(view.model().duration(), 5.0);
    EXPECT_EQ(view.library().entries().size(), 3);

    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text());
        return 0;
    });
    const SessionLibrary::Entry gone = fixture.entry("b.json");
    QFile::remove(fixture.path("b.json"));
    view.setMergeSelection(fixture.entry("a.json"));
    view.performMerge(*view.mergeSelection(), gone);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished == 2 && !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList({ "Merge failed" }));
    EXPECT_FALSE(view.mergeSelection());
}

TEST(SessionReplaySplit, SplitAtThePlayheadLoadsPartOneAndDrawsPartTwosThumbnailOnBlack)
{
    Fixture fixture;
    const QString deck = fixture.dir.filePath("deck.pdf");
    ASSERT_TRUE(DeckFixtures::writeFile(deck, DeckFixtures::textPdf(4, QSizeF(800, 600))));
    LectureSession session
        = Fixture::session({ { 0, SessionEvent::slideChanged(0) }, { 2, SessionEvent::drawingAdded(0, line(0.5)) },
            { 4, SessionEvent::slideChanged(2) }, { 10, SessionEvent::slideChanged(3) } });
    session.sourceURL = deck;
    const QString json = fixture.write("talk.json", session);
    fixture.show();
    SessionReplayView& view = fixture.view();
    view.model().load(QUrl::fromLocalFile(json));

    view.model().seek(0.49);
    view.splitAtCurrent();
    EXPECT_FALSE(view.isSplitting()) << "too near the start";

    view.model().seek(6);
    int finished = 0;
    QObject::connect(&view, &SessionReplayView::splitFinished, [&] { ++finished; });
    view.splitAtCurrent();
    EXPECT_TRUE(view.isSplitting());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished == 1; }, 60000));
    EXPECT_FALSE(view.isSplitting());
    EXPECT_FALSE(view.splitError());
    EXPECT_EQ(view.model().sessionURL(), QUrl::fromLocalFile(fixture.path("talk-part1.json")));
    const auto part2 = LectureSession::load(fixture.path("talk-part2.json"));
    ASSERT_TRUE(part2);
    ASSERT_TRUE(part2->thumbnailFile);
    const QImage thumbnail(fixture.path(*part2->thumbnailFile));
    ASSERT_EQ(thumbnail.size(), QSize(240, 135));
    // A 4:3 page in 16:9: black bars at the sides, the page in the middle.
    EXPECT_EQ(thumbnail.pixelColor(2, 67), QColor(Qt::black));
    EXPECT_EQ(thumbnail.pixelColor(237, 67), QColor(Qt::black));
    EXPECT_GT(thumbnail.pixelColor(120, 5).lightness(), 100);

    // The maker alone: the last slide change of the events; a page past the deck or no deck makes none.
    const QString out = fixture.dir.filePath("thumb.png");
    EXPECT_FALSE(SessionReplayView::makeSplitPart2Thumbnail({ { 0, SessionEvent::slideChanged(6) } }, deck, out));
    EXPECT_FALSE(SessionReplayView::makeSplitPart2Thumbnail({}, std::nullopt, out));
    EXPECT_FALSE(SessionReplayView::makeSplitPart2Thumbnail({}, fixture.dir.filePath("moved.pdf"), out));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(SessionReplayView::makeSplitPart2Thumbnail(
                  { { 0, SessionEvent::slideChanged(3) }, { 1, SessionEvent::slideChanged(1) } }, deck, out),
        QStringLiteral("thumb.png"));
}

TEST(SessionReplaySplit, SplittingASessionOnAPowerPointDeckNeverHoldsTheWindowsInputNorConvertsItAgain)
{
    auto counting = std::make_unique<CountingConverter>();
    CountingConverter* converter = counting.get();
    OfficeDeckConverter::setShared(std::move(counting));
    const auto restore = qScopeGuard([] { OfficeDeckConverter::setShared(nullptr); });
    Fixture fixture;
    const QString deck = fixture.dir.filePath("deck.pptx");
    ASSERT_TRUE(DeckFixtures::makePptxWithNotes(
        deck, 3, DeckFixtures::officeProfile()));
    LectureSession session = Fixture::session(
        { { 0, SessionEvent::slideChanged(0) }, { 4, SessionEvent::slideChanged(2) }, { 10, SessionEvent::slideChanged(1) } });
    session.sourceURL = deck;
    const QString json = fixture.write("talk.json", session);
    fixture.show();
    SessionReplayView& view = fixture.view();
    view.model().load(QUrl::fromLocalFile(json));
    view.model().seek(6);

    // While part 2's thumbnail waits for its deck to be converted, the GUI thread goes on in its
    // own loop (no nested, input-excluding one) and typing reaches the window.
    const int baseLevel = QThread::currentThread()->loopLevel();
    int deepestLevel = baseLevel;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        deepestLevel = std::max(deepestLevel, QThread::currentThread()->loopLevel());
        if (view.isSplitting())
            QCoreApplication::postEvent(
                view.sidebar()->searchField(), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    });
    probe.start(10);
    int finished = 0;
    QString typedWhileSplitting;
    QObject::connect(&view, &SessionReplayView::splitFinished, [&] {
        ++finished;
        typedWhileSplitting = view.sidebar()->searchField()->text();
    });
    view.splitAtCurrent();
    ASSERT_TRUE(view.isSplitting());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished == 1; }, 180000));
    probe.stop();
    EXPECT_FALSE(view.splitError());
    EXPECT_EQ(deepestLevel, baseLevel) << "the split ran a nested event loop";
    EXPECT_FALSE(typedWhileSplitting.isEmpty());
    const auto part2 = LectureSession::load(fixture.path("talk-part2.json"));
    ASSERT_TRUE(part2);
    ASSERT_TRUE(part2->thumbnailFile) << "the thumbnail waited for the converted deck";
    EXPECT_EQ(QImage(fixture.path(*part2->thumbnailFile)).size(), QSize(240, 135));
    // The replay's conversion of the deck served the thumbnail and the part shown after the split.
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return !view.model().isDeckLoading() && view.model().deck() && view.model().deck()->pageCount() == 3; },
        180000));
    EXPECT_EQ(view.model().sessionURL(), QUrl::fromLocalFile(fixture.path("talk-part1.json")));
    EXPECT_EQ(converter->conversions, 1);
}

TEST(SessionReplaySidebar, LongTitlesAndTagsAreElidedInsideTheColumn)
{
    Fixture fixture;
    LectureSession session = Fixture::session({ { 0, SessionEvent::slideChanged(0) } }, QString(80, QLatin1Char('W')));
    session.tags = QStringList { QString(40, QLatin1Char('m')), QStringLiteral("Q1"), QString(30, QLatin1Char('x')),
        QStringLiteral("a"), QStringLiteral("b") };
    fixture.write("a.json", session);
    fixture.show();
    SessionReplaySidebar* sidebar = fixture.view().sidebar();
    // The list is built again as the window's other parts report in after the folder was read: the
    // row is looked at once the list has stayed the same for a moment (an earlier row is out of
    // the sidebar by then).
    QPointer<QWidget> row;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QList<QWidget*> rows = sidebar->rows();
        if (rows.size() != 1)
            return false;
        const QPointer<QWidget> seen = rows.first();
        QTest::qWait(200);
        if (sidebar->rows() != rows || seen != rows.first())
            return false;
        row = seen;
        return true;
    }));
    ASSERT_TRUE(row && sidebar->isAncestorOf(row));
    EXPECT_LE(row->sizeHint().width(), 220);
    const QRect column = sidebar->rect();
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(row))
            continue;
        const QRect inSidebar(label->mapTo(sidebar, QPoint()), label->size());
        EXPECT_TRUE(column.contains(inSidebar))
            << label->objectName().toStdString() << " " << label->text().toStdString();
    }
    auto* title = row->findChild<QLabel*>("replayRowTitle");
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    QStringList tags;
    for (QLabel* tag : row->findChildren<QLabel*>("replayRowTag"))
        tags.append(tag->text());
    EXPECT_EQ(tags.value(1), "Q1") << "a short tag stays whole";
    EXPECT_TRUE(tags.value(0).endsWith(QChar(0x2026)));
    EXPECT_EQ(row->findChild<QLabel*>("replayRowMoreTags")->text(), "+2");
}

TEST(SessionReplayComposer, TheShownPageAloneEqualsTheFullCompositionsPage)
{
    const QList<SessionTimedEvent> events = { { 0, SessionEvent::slideChanged(0) },
        { 1, SessionEvent::drawingAdded(0, line(0.1)) }, { 2, SessionEvent::drawingAdded(1, line(0.2)) },
        { 3, SessionEvent::slideChanged(1) }, { 4, SessionEvent::pageCleared(1) },
        { 5, SessionEvent::drawingAdded(1, line(0.3)) }, { 6, SessionEvent::pageReplaced(0, { line(0.4), line(0.5) }) },
        { 7, SessionEvent::slideChanged(0) }, { 7.5, SessionEvent::timer(SessionEvent::Kind::timerStarted) },
        { std::nan(""), SessionEvent::slideChanged(5) }, { 8, SessionEvent::drawingAdded(0, line(0.6)) } };
    const SessionReplayIndex index(events);
    for (const double t : { -1.0, 0.0, 1.0, 2.5, 3.0, 4.0, 5.5, 6.0, 7.0, 7.5, 9.0, 1e300 }) {
        const SessionReplayDrawingSnapshot full = SessionReplayComposer::composeDrawings(events, t);
        // Composed by walking the events, and through their index.
        for (const SessionReplayDrawingSnapshot& shown : { SessionReplayComposer::composeShownPage(events, t),
                 index.composeShownPage(t) }) {
            EXPECT_EQ(shown.slideIndex, full.slideIndex) << t;
            EXPECT_EQ(shown.timerRunning, full.timerRunning) << t;
            const QList<DrawnItem> a = full.currentPageDrawings();
            const QList<DrawnItem> b = shown.currentPageDrawings();
            ASSERT_EQ(a.size(), b.size()) << t;
            for (qsizetype i = 0; i < a.size(); ++i)
                EXPECT_EQ(SerializedDrawnItem::fromItem(a[i]), SerializedDrawnItem::fromItem(b[i])) << t;
            EXPECT_LE(shown.drawings.size(), 1) << "no other page is converted";
            EXPECT_EQ(shown.drawings.contains(full.slideIndex), full.drawings.contains(full.slideIndex)) << t;
        }
    }
}

} // namespace

// Whatever the window's width, no button title is cut: a titled button shows its whole title or
// its symbol only, the loaded session's name gives way first, and nothing overlaps.
TEST(SessionReplayToolbar, TitlesAreWholeOrDroppedAtEveryWidthAndTheNameGivesWayFirst)
{
    Fixture fixture;
    fixture.show();
    SessionReplayView& view = fixture.view();
    view.setExportControlsAvailable(true);
    const QString name = QStringLiteral("Lecture 2026-12-13 09.00.00 Thermodynamics and heat engines.json");
    view.model().load(QUrl::fromLocalFile(fixture.write(
        name, Fixture::session({ { 0, SessionEvent::slideChanged(0) }, { 90.5, SessionEvent::slideChanged(1) } }))));
    view.library().refresh();
    QApplication::processEvents();
    auto* toolbar = view.findChild<QWidget*>(QStringLiteral("replayToolbar"));
    auto* sessionName = view.findChild<QLabel*>(QStringLiteral("replaySessionName"));
    ASSERT_TRUE(toolbar && sessionName);

    struct Case {
        int width;
        bool titled;
    };
    for (const Case c : { Case { 1400, true }, Case { SessionReplayWindow::initialSize.width(), true },
             Case { SessionReplayWindow::minimumContentSize.width(), false }, Case { 1400, true } }) {
        fixture.window->resize(c.width, SessionReplayWindow::initialSize.height());
        QApplication::processEvents();
        const std::string at = "at " + std::to_string(c.width);
        for (const char* objectName : { "replayOpenFile", "replayExportVideo" }) {
            auto* button = view.findChild<QToolButton*>(QString::fromLatin1(objectName));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon, c.titled) << objectName << " " << at;
            EXPECT_GE(button->width(), button->sizeHint().width()) << objectName << " is squeezed " << at;
        }
        EXPECT_EQ(sessionName->toolTip(), name) << at;
        EXPECT_LT(sessionName->text().size(), name.size()) << "the name is elided " << at;
        QList<QRect> shown;
        for (QWidget* child : toolbar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child->width() == 0)
                continue;
            EXPECT_TRUE(toolbar->rect().contains(child->geometry())) << child->objectName().toStdString() << " " << at;
            for (const QRect& other : shown)
                EXPECT_FALSE(other.intersects(child->geometry())) << child->objectName().toStdString() << " " << at;
            shown.append(child->geometry());
        }
    }
}

TEST(SessionReplayRows, TheBannersCancelStopsARunningMergeWhichLeavesNothingBehindAndSaysNothing)
{
    Fixture fixture;
    // Hours of silence to write before the follower's audio: a merge that runs a good while.
    fixture.write(
        "a.json", Fixture::session({ { 0, SessionEvent::slideChanged(0) }, { 6 * 3600.0, SessionEvent::slideChanged(1) } }));
    LectureSession b = Fixture::session({ { 0, SessionEvent::slideChanged(2) }, { 2, SessionEvent::slideChanged(3) } });
    b.audioFile = QStringLiteral("b.m4a");
    ASSERT_TRUE(SessionAudioFixtures::makeTone(fixture.path("b.m4a"), 2.0));
    fixture.write("b.json", b);
    fixture.show();
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text());
        return 0;
    });
    SessionReplayView& view = fixture.view();
    const QStringList before = fixture.allFiles();
    int finished = 0;
    QObject::connect(&view, &SessionReplayView::mergeFinished, [&] { ++finished; });

    view.setMergeSelection(fixture.entry("a.json"));
    choose(*view.makeRowMenu(fixture.entry("b.json")), "mergeAfter");
    ASSERT_TRUE(view.isMerging());
    auto* text = view.mergePendingBanner()->findChild<WrappedTextLabel*>(QStringLiteral("replayMergePendingText"));
    auto* cancel = view.mergePendingBanner()->findChild<QToolButton*>(QStringLiteral("replayMergeCancel"));
    ASSERT_TRUE(text && cancel);
    EXPECT_TRUE(cancel->isVisible());
    // The banner follows the merge with its share done.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return text->text().endsWith(QLatin1Char('%')) || finished > 0; }));
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Merging after '"))) << text->text().toStdString();
    ASSERT_EQ(finished, 0) << "the merge ended before it could be stopped";
    cancel->click();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished == 1; }));
    EXPECT_FALSE(view.isMerging());
    EXPECT_FALSE(view.mergeSelection());
    QApplication::processEvents();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fixture.allFiles(), before) << "the scratch audio goes";
}

TEST(SessionReplayRows, ASessionThatCannotBeReadIsListedWithItsReasonAndOpeningItSaysWhy)
{
    Fixture fixture;
    QFile file(fixture.path("session-2024-03-05T09-00-00Z.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"startedAt":"2024-03-05T09:00:00Z","events":[],"duration":1e12})");
    file.close();
    fixture.show();
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text() + " / " + box.informativeText());
        return 0;
    });
    const SessionLibrary::Entry entry = fixture.entry("session-2024-03-05T09-00-00Z.json");
    ASSERT_TRUE(entry.damage.has_value());
    EXPECT_EQ(entry.subtitle(), QString::fromUtf8("could not be read: the time “duration” is outside 0 to 24 hours"));
    fixture.view().model().load(entry.url);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts,
        QStringList { QString::fromUtf8("Could not open the session / “session-2024-03-05T09-00-00Z.json” could not be "
                                        "read: the time “duration” is outside 0 to 24 hours") });
    EXPECT_FALSE(fixture.view().model().session());
}
