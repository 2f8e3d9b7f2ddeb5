#include "Export/ExportFixtures.h"

#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Export/SessionExportSettings.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Library/SessionLibraryCSV.h>
#include <QuorlinLectureKit/Replay/ReplayExportWidgets.h>
#include <QuorlinLectureKit/Replay/SessionBookDetailPane.h>
#include <QuorlinLectureKit/Replay/SessionBooksSection.h>
#include <QuorlinLectureKit/Replay/SessionReplayExportController.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ExportFixtures;

namespace {

SerializedDrawnItem redLine()
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { 0.2, 0.5 };
    item.shape.to = { 0.8, 0.5 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 0.05;
    return item;
}

LectureSession session(QList<SessionTimedEvent> events, const QDateTime& startedAt = {})
{
    LectureSession session;
    session.startedAt = startedAt.isValid() ? startedAt : QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
    session.events = std::move(events);
    return session;
}

// Answers every save dialog with the next path of the list (or cancels when it is empty), and
// every alert by recording it.
struct Dialogs {
    QStringList savePaths;
    QStringList proposedNames;
    QStringList alerts;
    Dialogs()
    {
        QuorlinModalRouter::setRunPanel([this](QFileDialog& panel) {
            proposedNames.append(panel.selectedFiles().value(0).section(QLatin1Char('/'), -1));
            if (savePaths.isEmpty())
                return int(QDialog::Rejected);
            panel.selectFile(savePaths.takeFirst());
            return int(QDialog::Accepted);
        });
        QuorlinModalRouter::setRunAlert([this](QMessageBox& box) {
            alerts.append(box.text() + QStringLiteral(" / ") + box.informativeText());
            return 0;
        });
    }
    ~Dialogs()
    {
        QuorlinModalRouter::setRunPanel({});
        QuorlinModalRouter::setRunAlert({});
    }
};

struct ExportFixture {
    QTemporaryDir dir;
    SessionReplayModel model { nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); } };
    SessionLibrary library { [this] { return std::optional<QUrl>(QUrl::fromLocalFile(dir.path())); } };
    QWidget window;
    QStringList errors;
    SessionReplayExportController controller { model, library, &window,
        { [this](const QString& text) { errors.append(text); }, [this] { return std::optional<QString>(dir.path()); },
            [] { return QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30), QTimeZone::utc()); } } };

    ExportFixture() { UserDefaults::standard().clear(); }
    ~ExportFixture() { UserDefaults::standard().clear(); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QUrl write(const QString& name, const LectureSession& written)
    {
        EXPECT_TRUE(written.write(path(name)));
        return QUrl::fromLocalFile(path(name));
    }
    bool waitForExport()
    {
        return QuorlinTest::waitUntil([this] { return !controller.isExporting(); }, 120000);
    }
};

} // namespace

TEST(SessionReplayExportController, FilmOfTheLoadedSessionWithProgressAndOnlyWithConsentOfTheDialog)
{
    ExportFixture fixture;
    Dialogs dialogs;
    ReplayExportProgressRow row(fixture.controller);
    fixture.model.load(fixture.write(QStringLiteral("lecture.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 0.5, SessionEvent::drawingAdded(0, redLine()) },
            { 2.0, SessionEvent::slideChanged(0) } })));
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::widthKey), 320);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::heightKey), 180);

    // Cancelled dialog: nothing starts.
    fixture.controller.exportVideo();
    EXPECT_FALSE(fixture.controller.isExporting());
    EXPECT_EQ(dialogs.proposedNames, QStringList { "quorlin-session-2025-03-04T09-15-30Z.mp4" });

    // Twice in a row into one place: each run replaces the film the dialog agreed to replace.
    const QString film = fixture.path(QStringLiteral("film"));
    for (int round = 0; round < 2; ++round) {
        dialogs.savePaths = { film };
        QStringList seen;
        QObject::connect(&fixture.controller, &SessionReplayExportController::progressChanged, &row,
            [&] { seen.append(row.percentage()->text()); });
        fixture.controller.exportVideo();
        ASSERT_TRUE(fixture.controller.isExporting());
        EXPECT_FALSE(row.isHidden());
        ASSERT_TRUE(fixture.waitForExport());
        EXPECT_TRUE(row.isHidden());
        EXPECT_EQ(row.percentage()->text(), "100%");
        EXPECT_TRUE(seen.contains("50%")) << seen.join(' ').toStdString();
        EXPECT_TRUE(fixture.errors.isEmpty()) << fixture.errors.join('\n').toStdString();
        // A name without the type's extension gets it.
        const QJsonObject probed = probe(film + QStringLiteral(".mp4"));
        const QList<QJsonObject> video = streams(probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        EXPECT_EQ(video.first().value("codec_name").toString(), "h264");
        EXPECT_EQ(video.first().value("width").toInt(), 320);
        EXPECT_EQ(video.first().value("nb_read_frames").toString(), "60");
    }
}

// A film saved on a machine with no file manager is told with its name and its folder, in one
// alert that says it was saved; "the folder cannot be opened" never stands alone after a success.
// With a file manager the same words come in a toast beside it.
TEST(SessionReplayExportController, AFilmSavedIsToldWithItsPlaceEvenWithoutAFileManager)
{
    ExportFixture fixture;
    Dialogs dialogs;
    auto fake = std::make_unique<FakeDesktopService>();
    FakeDesktopService* desktop = fake.get();
    DesktopService::setShared(std::move(fake));
    const auto restore = qScopeGuard([] { DesktopService::setShared(nullptr); });
    desktop->succeeds = false;
    fixture.model.load(fixture.write(QStringLiteral("lecture.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 0.5, SessionEvent::slideChanged(0) } })));
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::widthKey), 160);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::heightKey), 90);
    const QString film = fixture.path(QStringLiteral("Algebra.mp4"));
    dialogs.savePaths = { film };
    fixture.controller.exportVideo();
    ASSERT_TRUE(fixture.waitForExport());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !dialogs.alerts.isEmpty(); }));
    EXPECT_TRUE(fixture.errors.isEmpty()) << fixture.errors.join('\n').toStdString();
    EXPECT_EQ(dialogs.alerts,
        QStringList {
            QStringLiteral("Saved / \u201CAlgebra.mp4\u201D was saved in the folder \u201C%1\u201D. No program on "
                           "this computer (no file manager) can open the folder to show it.")
                .arg(QDir::toNativeSeparators(fixture.dir.path())) });
    EXPECT_EQ(desktop->revealedPaths, QStringList { film });
}

TEST(SessionReplayExportController, FailuresAndCancelKeepTheEarlierFilmAndSayWhatFailed)
{
    ExportFixture fixture;
    Dialogs dialogs;
    const QString film = fixture.path(QStringLiteral("kept.mp4"));
    {
        QFile old(film);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier film");
    }
    // No session: the failure is said under the export alert, the old file stays.
    dialogs.savePaths = { film };
    fixture.controller.exportVideo();
    ASSERT_TRUE(fixture.waitForExport());
    ASSERT_EQ(fixture.errors.size(), 1);
    const SessionVideoExporter::ExportError noSession { SessionVideoExporter::ExportError::Kind::noSession, {} };
    EXPECT_EQ(fixture.errors.first(), noSession.description());

    // Cancelled while it runs: nothing is said and the old file stays.
    fixture.model.load(fixture.write(QStringLiteral("long.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 600.0, SessionEvent::slideChanged(0) } })));
    dialogs.savePaths = { film };
    fixture.controller.exportVideo();
    ASSERT_TRUE(fixture.controller.isExporting());
    fixture.controller.cancelExport();
    ASSERT_TRUE(fixture.waitForExport());
    EXPECT_EQ(fixture.errors.size(), 1);
    QFile kept(film);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier film");
}

TEST(SessionReplayExportController, InkOfTheCurrentSlideAsATransparentPicture)
{
    ExportFixture fixture;
    Dialogs dialogs;
    // No session: the notice, and no dialog.
    fixture.controller.exportCurrentAnnotationsPNG();
    EXPECT_EQ(fixture.errors, QStringList { "No annotations to export on current slide." });
    EXPECT_TRUE(dialogs.proposedNames.isEmpty());

    fixture.model.load(fixture.write(QStringLiteral("session-x.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 1.0, SessionEvent::slideChanged(2) },
            { 1.5, SessionEvent::drawingAdded(2, redLine()) }, { 4.0, SessionEvent::slideChanged(2) } })));
    fixture.model.seek(3.0);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::annotationWidthKey), 0);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::annotationHeightKey), 90);
    const QString png = fixture.path(QStringLiteral("ink.png"));
    dialogs.savePaths = { png };
    fixture.controller.exportCurrentAnnotationsPNG();
    EXPECT_EQ(dialogs.proposedNames, QStringList { "session-x-slide3.png" });
    // Drawn and written on a worker: the file comes whole.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFile::exists(png); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.errors.size(), 1);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 90));
    EXPECT_EQ(qAlpha(image.pixel(1, 2)), 0);
    int inked = 0;
    for (int y = 40; y < 50; ++y) {
        const QRgb pixel = image.pixel(8, y);
        inked += qAlpha(pixel) > 100 && qRed(pixel) > 200 && qGreen(pixel) < 60 ? 1 : 0;
    }
    EXPECT_GT(inked, 0) << "red ink across the middle";

    // A write that fails is said under the export alert.
    dialogs.savePaths = { fixture.path(QStringLiteral("no-folder/ink.png")) };
    fixture.controller.exportCurrentAnnotationsPNG();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return fixture.errors.size() == 2; }));
}

TEST(SessionReplayExportController, LibraryAsCSVAndAFailedWriteIsSaid)
{
    ExportFixture fixture;
    Dialogs dialogs;
    fixture.write(QStringLiteral("a.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 2.0, SessionEvent::slideChanged(1) } }));
    fixture.library.refresh();
    const QString csv = fixture.path(QStringLiteral("list.csv"));
    dialogs.savePaths = { csv };
    fixture.controller.exportLibraryCSV();
    EXPECT_EQ(dialogs.proposedNames, QStringList { "quorlin-sessions.csv" });
    // The files are read on a worker: the window goes on meanwhile, the file comes whole.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFile::exists(csv); }));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), SessionLibraryCSV::header);
    EXPECT_TRUE(lines.at(1).startsWith("a.json,")) << lines.at(1).toStdString();
    EXPECT_TRUE(fixture.errors.isEmpty());

    dialogs.savePaths = { fixture.path(QStringLiteral("no-folder/list.csv")) };
    fixture.controller.exportLibraryCSV();
    EXPECT_TRUE(fixture.errors.isEmpty()) << "said once the worker is done";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.errors.isEmpty(); }));
    EXPECT_EQ(fixture.errors, QStringList { "The session list could not be saved." });
}

TEST(SessionReplayExportController, CombinedFilmOfABook)
{
    ExportFixture fixture;
    Dialogs dialogs;
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::widthKey), 320);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::heightKey), 180);
    fixture.write(QStringLiteral("one.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 1.0, SessionEvent::slideChanged(0) } }));
    fixture.write(QStringLiteral("two.json"),
        session({ { 0.0, SessionEvent::slideChanged(0) }, { 1.0, SessionEvent::slideChanged(0) } }));
    SessionBookStore::Book book;
    book.title = QStringLiteral("Algebra");

    // Two names, one missing: the message and no dialog.
    book.sessionFiles = { QStringLiteral("one.json"), QStringLiteral("gone.json") };
    fixture.controller.exportBookAsVideo(book);
    EXPECT_EQ(fixture.errors, QStringList { "Need at least 2 valid sessions to export." });
    EXPECT_TRUE(dialogs.proposedNames.isEmpty());

    // Three names, one missing: the other two make the film; nothing is left beside the sessions.
    book.sessionFiles = { QStringLiteral("two.json"), QStringLiteral("gone.json"), QStringLiteral("one.json") };
    const QString film = fixture.path(QStringLiteral("book.mp4"));
    dialogs.savePaths = { film };
    fixture.controller.exportBookAsVideo(book);
    EXPECT_EQ(dialogs.proposedNames, QStringList { "Algebra.mp4" });
    ASSERT_TRUE(fixture.controller.isExporting());
    ASSERT_TRUE(fixture.waitForExport());
    EXPECT_EQ(fixture.errors.size(), 1) << fixture.errors.join('\n').toStdString();
    const QList<QJsonObject> video = streams(probe(film), QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video.first().value("nb_read_frames").toString(), "60");
    EXPECT_EQ(QDir(fixture.dir.path()).entryList({ QStringLiteral("*.json") }),
        (QStringList { QStringLiteral("one.json"), QStringLiteral("two.json") }));
}

TEST(ReplayExportWidgets, PopoverStoresEachChangeAndMarksOnlyAnExactPreset)
{
    UserDefaults::standard().clear();
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::widthKey), 1000);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::heightKey), 1000);
    ReplayExportOptionsPopover popover;
    for (QPushButton* button : popover.videoPresetButtons())
        EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
    ASSERT_EQ(popover.videoPresetButtons().size(), 4);
    EXPECT_EQ(popover.videoPresetButtons().at(3)->text(), QStringLiteral("3840×2160"));
    EXPECT_TRUE(popover.annotationPresetButtons().at(1)->isChecked());

    popover.videoPresetButtons().at(2)->click();
    popover.fpsSlider()->setValue(60);
    popover.bitrateSlider()->setValue(12);
    popover.fpsSlider()->setValue(99);
    EXPECT_EQ(popover.fpsSlider()->value(), 60);
    EXPECT_EQ(popover.fpsCaption()->text(), "Framerate · 60fps");
    EXPECT_EQ(popover.bitrateCaption()->text(), "Bitrate · 12Mbps");
    EXPECT_TRUE(popover.videoPresetButtons().at(2)->isChecked());
    const SessionVideoExporter::Config config = SessionExportSettings::read(UserDefaults::standard()).exporterConfig();
    EXPECT_EQ(config, (SessionVideoExporter::Config { 2560, 1440, 60, 12'000'000 }));

    popover.annotationPresetButtons().at(0)->click();
    EXPECT_EQ(popover.annotationCaption()->text(), QStringLiteral("Annotation PNG · 1280×720"));
    EXPECT_FALSE(popover.annotationPresetButtons().at(1)->isChecked());
    UserDefaults::standard().clear();
}

TEST(ReplayExportWidgets, ProgressRowCutsThePercentageTowardZero)
{
    SessionReplayModel model(nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    SessionLibrary library([] { return std::nullopt; });
    QWidget window;
    SessionReplayExportController controller(model, library, &window, {});
    ReplayExportProgressRow row(controller);
    EXPECT_TRUE(row.isHidden());
    for (const auto& [fraction, text] : { std::pair { 0.999, "99%" }, { 1.0, "100%" }, { 0.42, "42%" } }) {
        emit controller.progressChanged(fraction);
        EXPECT_EQ(row.percentage()->text(), text);
    }
}

// MARK: Books

namespace {

struct BooksFixture {
    QTemporaryDir dir;
    SessionLibrary library { [this] { return std::optional<QUrl>(QUrl::fromLocalFile(dir.path())); } };
    SessionBookStore store { [this] { return std::optional<QString>(dir.path()); } };

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void writeSession(const QString& name, const QString& title)
    {
        LectureSession written
            = session({ { 0.0, SessionEvent::slideChanged(0) }, { 5.0, SessionEvent::slideChanged(1) } });
        written.title = title;
        EXPECT_TRUE(written.write(path(name)));
    }
    SessionBookStore::Book book(const QStringList& files)
    {
        std::optional<SessionBookStore::Book> made = store.createBook(QStringLiteral("Algebra"));
        EXPECT_TRUE(made);
        for (const QString& file : files)
            store.addSession(file, made->id);
        return store.books().first();
    }
    QStringList order() const { return store.books().first().sessionFiles; }
};

template <typename T> QList<T*> visible(QWidget& parent, const QString& name)
{
    QList<T*> found;
    for (T* child : parent.findChildren<T*>(name)) {
        if (!child->isHidden())
            found.append(child);
    }
    return found;
}

} // namespace

TEST(SessionBooksSection, NewBookNamesAreTrimmedAndBlankNamesMakeNoBook)
{
    BooksFixture fixture;
    SessionBooksSection section(fixture.store, fixture.library);
    section.beginCreateBook();
    section.nameField()->setText(QStringLiteral(" \t "));
    section.commitCreateBook();
    EXPECT_FALSE(section.isCreatingBook());
    EXPECT_TRUE(fixture.store.books().isEmpty());

    section.beginCreateBook();
    section.nameField()->setText(QStringLiteral("draft"));
    section.cancelCreateBook();
    EXPECT_EQ(section.nameField()->text(), "draft");
    section.beginCreateBook();
    EXPECT_EQ(section.nameField()->text(), "");
    section.nameField()->setText(QStringLiteral("  Algebra  "));
    emit section.nameField()->returnPressed();
    ASSERT_EQ(fixture.store.books().size(), 1);
    EXPECT_EQ(fixture.store.books().first().title, "Algebra");
}

TEST(SessionBooksSection, RowsMenusMissingFilesAndCovers)
{
    BooksFixture fixture;
    fixture.writeSession(QStringLiteral("a.json"), QStringLiteral("First"));
    fixture.library.refresh();
    SessionBooksSection section(fixture.store, fixture.library);
    section.show();
    SessionBookStore::Book book = fixture.book({ QStringLiteral("a.json") });

    // One name: no combined film; two (one missing): offered.
    const auto entries = [&section](const SessionBookStore::Book& shown) {
        std::unique_ptr<QMenu> menu(section.bookMenu(shown, nullptr));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    EXPECT_EQ(entries(book),
        (QStringList { "Rename…", "Edit description…", "Choose Cover Image…", "-", "Delete book (keep sessions)" }));
    fixture.store.addSession(QStringLiteral("gone.json"), book.id);
    book = fixture.store.books().first();
    EXPECT_TRUE(entries(book).contains(QStringLiteral("Export as Combined MP4\u2026")));

    // Unfolded: a row for the session, a warning row for the missing file; the count counts both.
    section.toggleBook(book.id);
    QCoreApplication::processEvents();
    EXPECT_EQ(visible<QWidget>(section, QStringLiteral("replayBookSession")).size(), 1);
    const QList<QWidget*> missing = visible<QWidget>(section, QStringLiteral("replayBookMissingSession"));
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.first()->findChildren<QLabel*>().last()->text() == "gone.json");
    EXPECT_EQ(visible<QLabel>(section, QStringLiteral("replayBookCount")).first()->text(), "2");

    // A cover, then removed: the placeholder comes back and the menu no longer offers removal.
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString picturePath = fixture.path(QStringLiteral("cover.png"));
    ASSERT_TRUE(picture.save(picturePath));
    ASSERT_TRUE(fixture.store.updateCover(book.id, picturePath));
    QCoreApplication::processEvents();
    EXPECT_TRUE(visible<QLabel>(section, QStringLiteral("replayBookCover")).first()->property("hasCover").toBool());
    EXPECT_TRUE(entries(fixture.store.books().first()).contains(QStringLiteral("Remove Cover")));
    fixture.store.clearCover(book.id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(visible<QLabel>(section, QStringLiteral("replayBookCover")).first()->property("hasCover").toBool());
    EXPECT_FALSE(entries(fixture.store.books().first()).contains(QStringLiteral("Remove Cover")));

    // An emptied title shows the creation date; a title is plain text.
    fixture.store.renameBook(book.id, QString());
    QCoreApplication::processEvents();
    const QString shown = visible<QLabel>(section, QStringLiteral("replayBookTitle")).first()->text();
    EXPECT_EQ(shown,
        QLocale(QLocale::English)
            .toString(fixture.store.books().first().createdAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy")));
    fixture.store.renameBook(book.id, QStringLiteral("<b>bold</b>"));
    QCoreApplication::processEvents();
    QLabel* title = visible<QLabel>(section, QStringLiteral("replayBookTitle")).first();
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "<b>bold</b>");
}

TEST(SessionBookDetailPane, CountArrowsAndLanguages)
{
    BooksFixture fixture;
    for (const QString& name : { QStringLiteral("a.json"), QStringLiteral("c.json") })
        fixture.writeSession(name, name.left(1).toUpper());
    fixture.library.refresh();
    const SessionBookStore::Book book
        = fixture.book({ QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("c.json") });
    SessionBookDetailPane pane(fixture.store, fixture.library);
    pane.showBook(book.id);
    const auto count
        = [&pane] { return pane.widget()->findChild<QLabel*>(QStringLiteral("replayBookDetailCount"))->text(); };
    EXPECT_EQ(count(), "3 sessions");
    setPreferredAppLanguage(AppLanguage::korean);
    pane.showBook(book.id);
    EXPECT_EQ(count(), QStringLiteral("3개 세션"));
    setPreferredAppLanguage(AppLanguage::english);

    // Rows for a and c only; c keeps its index 2, so it is the last: its down arrow is disabled.
    const auto arrows = [&pane](const char* name) {
        QList<bool> enabled;
        for (QToolButton* button : pane.widget()->findChildren<QToolButton*>(QString::fromLatin1(name)))
            enabled.append(button->isEnabled());
        return enabled;
    };
    EXPECT_EQ(arrows("replayBookMoveUp"), (QList<bool> { false, true }));
    EXPECT_EQ(arrows("replayBookMoveDown"), (QList<bool> { true, false }));
    EXPECT_FALSE(pane.widget()->findChild<QLabel*>(QStringLiteral("replayBookDetailNotes")));
    EXPECT_FALSE(pane.widget()->findChild<QToolButton*>(QStringLiteral("replayBookDetailRemoveCover")));

    // Down on a: a moves below b.
    pane.widget()->findChildren<QToolButton*>(QStringLiteral("replayBookMoveDown")).first()->click();
    EXPECT_EQ(fixture.order(), (QStringList { "b.json", "a.json", "c.json" }));
    QCoreApplication::processEvents();
    EXPECT_EQ(arrows("replayBookMoveUp"), (QList<bool> { true, true }));

    fixture.store.updateNotes(book.id, QStringLiteral("Chapter <i>one</i>"));
    QCoreApplication::processEvents();
    QLabel* notes = pane.widget()->findChild<QLabel*>(QStringLiteral("replayBookDetailNotes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->textFormat(), Qt::PlainText);
}

namespace {

// How many pixels of a drawn symbol or tile are at least this opaque.
int opaquePixels(const QPixmap& pixmap, int minimumAlpha)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) >= minimumAlpha ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(SessionBooksSection, TheCoverPlaceholderNotesMarkAndDragHandlesShowTheirSymbols)
{
    // Every drawing we ship can be asked for by its name.
    const QStringList shipped = QDir(QStringLiteral(":/quorlin/symbols")).entryList({ QStringLiteral("*.svg") });
    ASSERT_FALSE(shipped.isEmpty());
    for (const QString& file : shipped) {
        const QString symbol = file.chopped(4);
        EXPECT_GT(opaquePixels(SymbolIcon::pixmap(symbol, 24, Qt::black), 128), 0) << qPrintable(symbol);
    }

    BooksFixture fixture;
    fixture.writeSession(QStringLiteral("a.json"), QStringLiteral("First"));
    fixture.writeSession(QStringLiteral("b.json"), QStringLiteral("Second"));
    fixture.library.refresh();
    const SessionBookStore::Book book = fixture.book({ QStringLiteral("a.json"), QStringLiteral("b.json") });
    fixture.store.updateNotes(book.id, QStringLiteral("Week one"));

    // The placeholder is a faint orange ground (alpha 41) with the books symbol over it (alpha 191).
    const auto showsTheBooksSymbol = [](const QLabel* cover) {
        return cover && !cover->property("hasCover").toBool() && opaquePixels(cover->pixmap(), 150) > 0;
    };
    SessionBooksSection section(fixture.store, fixture.library);
    section.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsTheBooksSymbol(section.findChild<QLabel*>(QStringLiteral("replayBookCover"))));
    const QLabel* notesMark = section.findChild<QLabel*>(QStringLiteral("replayBookNotesMark"));
    ASSERT_TRUE(notesMark);
    EXPECT_GT(opaquePixels(notesMark->pixmap(), 40), 0) << "the notes mark is drawn";

    SessionBookDetailPane pane(fixture.store, fixture.library);
    pane.showBook(book.id);
    EXPECT_TRUE(showsTheBooksSymbol(pane.widget()->findChild<QLabel*>(QStringLiteral("replayBookDetailCover"))));
    const QList<QLabel*> handles = pane.widget()->findChildren<QLabel*>(QStringLiteral("replayBookDragHandle"));
    ASSERT_EQ(handles.size(), 2);
    for (const QLabel* handle : handles)
        EXPECT_GT(opaquePixels(handle->pixmap(), 40), 0) << "each row shows where to drag it";
}

TEST(BookReorderDrop, DropsMoveOnlyNamesOfTheBook)
{
    const QStringList files { "A", "B", "C", "D" };
    const struct {
        QString dropped;
        int target;
        QStringList expected;
    } cases[] = {
        { "A", 2, { "B", "C", "A", "D" } },
        { "D", 1, { "A", "D", "B", "C" } },
        { "B", 1, files },
        { "elsewhere.json", 1, files },
        { "A", 9, files },
    };
    for (const auto& each : cases) {
        QStringList moved = files;
        if (const auto move = BookReorderDrop::move(files, each.dropped, each.target))
            SessionBookStore::moveElements(moved, { move->from }, move->destination);
        EXPECT_EQ(moved, each.expected) << each.dropped.toStdString() << " on " << each.target;
    }
}
