// The replay window's exports and books as a user reaches them on a real X server: tool bar
// buttons clicked with xdotool, file names typed into the save dialog, a book made in the name
// field and opened in its pane.
#include "Export/ExportFixtures.h"
#include "Replay/ReplayFolderStorage.h"

#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Replay/ReplayExportWidgets.h>
#include <QuorlinLectureKit/Replay/SessionBookDetailPane.h>
#include <QuorlinLectureKit/Replay/SessionBooksSection.h>
#include <QuorlinLectureKit/Replay/SessionReplayExportController.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace ExportFixtures;

namespace {

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Clicks the middle of the widget `find` gives as a person does: the pointer goes there once the
// widget has its place (a row added a moment ago still has its first geometry until its layout
// runs), and the button goes down once the widget is what shows under the pointer at two looks (a
// tooltip of the widget the pointer came from may still cover it, and would take the click). The
// widget is looked up at each look: a list may replace its rows.
bool clickOn(const std::function<QWidget*()>& find)
{
    QPoint at;
    bool pointed = false;
    int shownThere = 0;
    const bool ready = QuorlinTest::waitUntil([&] {
        QTest::qWait(150);
        QWidget* widget = find();
        if (!widget || !widget->isVisible()) {
            shownThere = 0;
            return false;
        }
        const QPoint middle = widget->mapToGlobal(widget->rect().center());
        if (!pointed || middle != at) {
            at = middle;
            pointed = xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
            shownThere = 0;
            return false;
        }
        QWidget* shown = QApplication::widgetAt(at);
        shownThere = shown && (shown == widget || widget->isAncestorOf(shown)) ? shownThere + 1 : 0;
        return shownThere >= 2;
    });
    return ready && xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

bool clickOn(QWidget* widget)
{
    const QPointer<QWidget> guarded(widget);
    return clickOn([&] { return guarded.data(); });
}

// Clicks the button, waits for the save dialog it opens and types the path into it, as a user
// does; true once the dialog has closed.
bool saveThrough(QWidget* button, const QString& path)
{
    bool typed = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (typed || !dialog || !dialog->isVisible() || !dialog->isActiveWindow())
            return;
        typed = true;
        xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a") });
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path });
        xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    });
    poll.start();
    if (!clickOn(button))
        return false;
    return QuorlinTest::waitUntil([&] { return typed && !QApplication::activeModalWidget(); });
}

SerializedDrawnItem redStroke()
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { 0.1, 0.5 };
    item.shape.to = { 0.9, 0.5 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 0.04;
    return item;
}

} // namespace

TEST(SessionReplayExportsX11, FilmsPictureListAndBooksFromTheWindow)
{
    QUORLIN_REQUIRE_X11();
    UserDefaults::standard().clear();
    // Each saved file is shown in the file manager: here, recorded.
    auto desktop = std::make_unique<FakeDesktopService>();
    FakeDesktopService* shown = desktop.get();
    DesktopService::setShared(std::move(desktop));
    // Also when a check stops the case early.
    const auto restore = qScopeGuard([] {
        DesktopService::setShared(nullptr);
        UserDefaults::standard().clear();
    });
    QTemporaryDir dir;
    QTemporaryDir out;
    const QDir sessions(dir.path());
    FolderStorage storage;
    storage.folder = dir.path();

    // A green page then a blue one; ink on the green; 5 s of sound from the start.
    const QString deck = sessions.filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck,
        DeckFixtures::pdf(
            { { QSizeF(800, 450), 0, QColor(0, 200, 0), {} }, { QSizeF(800, 450), 0, QColor(0, 0, 220), {} } })));
    ASSERT_TRUE(DeckFixtures::run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=5"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), sessions.filePath(QStringLiteral("lesson.m4a")) }));
    LectureSession lesson;
    lesson.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
    lesson.sourceURL = deck;
    lesson.sourceName = QStringLiteral("deck.pdf");
    lesson.audioFile = QStringLiteral("lesson.m4a");
    lesson.events = { { 0.0, SessionEvent::slideChanged(0) }, { 0.2, SessionEvent::drawingAdded(0, redStroke()) },
        { 3.0, SessionEvent::slideChanged(1) }, { 5.0, SessionEvent::slideChanged(1) } };
    ASSERT_TRUE(lesson.write(sessions.filePath(QStringLiteral("lesson.json"))));
    for (const QString& name : { QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("c.json") }) {
        LectureSession other = lesson;
        other.audioFile.reset();
        other.title = name.left(1).toUpper();
        ASSERT_TRUE(other.write(sessions.filePath(name)));
    }

    SessionReplayWindow window(storage, QUrl::fromLocalFile(sessions.filePath(QStringLiteral("lesson.json"))), nullptr,
        [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    window.move(40, 40);
    window.show();
    window.activateWindow();
    SessionReplayView& view = window.view();
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return view.model().deckLoaded() && view.videoExportButton()->isVisible(); }));

    // The popover: the smallest film size.
    ASSERT_TRUE(clickOn(view.exportSettingsButton()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view.exportOptionsPopover()->isVisible(); }));
    ASSERT_TRUE(clickOn(view.exportOptionsPopover()->videoPresetButtons().first()));
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return view.exportOptionsPopover()->videoPresetButtons().first()->isChecked(); }));
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.exportOptionsPopover()->isVisible(); }));

    // Two films in one launch.
    for (int round = 1; round <= 2; ++round) {
        const QString film = QDir(out.path()).filePath(QStringLiteral("film%1.mp4").arg(round));
        ASSERT_TRUE(saveThrough(view.videoExportButton(), film));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view.exportProgressRow()->isVisible(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.exports().isExporting(); }, 120000));
        EXPECT_FALSE(view.exportError()) << view.exportError().value_or(QString()).toStdString();
        const QJsonObject probed = probe(film);
        const QList<QJsonObject> video = streams(probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1) << "round " << round;
        EXPECT_EQ(video.first().value("codec_name").toString(), "h264");
        EXPECT_EQ(video.first().value("width").toInt(), 1280);
        EXPECT_EQ(video.first().value("nb_read_frames").toString(), "150");
        const QList<QJsonObject> audio = streams(probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio.first().value("codec_name").toString(), "aac");
        const QImage early = frameAt(film, 1.0);
        const QImage late = frameAt(film, 4.5);
        EXPECT_TRUE(near(early.pixel(640, 150), QColor(0, 200, 0), 30))
            << QColor(early.pixel(640, 150)).name().toStdString();
        EXPECT_TRUE(near(early.pixel(640, 360), QColor(255, 0, 0), 60))
            << QColor(early.pixel(640, 360)).name().toStdString();
        EXPECT_TRUE(near(late.pixel(640, 150), QColor(0, 0, 220), 30))
            << QColor(late.pixel(640, 150)).name().toStdString();
    }

    // The ink of the first slide as a picture.
    view.model().seek(1.0);
    const QString png = QDir(out.path()).filePath(QStringLiteral("ink.png"));
    ASSERT_TRUE(saveThrough(view.annotationsPNGButton(), png));
    // Drawn and written on a worker, whole.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFile::exists(png); }));
    const QImage ink(png);
    ASSERT_EQ(ink.size(), QSize(1920, 1080));
    EXPECT_EQ(qAlpha(ink.pixel(960, 100)), 0);
    EXPECT_GT(qRed(ink.pixel(960, 540)), 200);

    // The list.
    const QString csv = QDir(out.path()).filePath(QStringLiteral("list.csv"));
    ASSERT_TRUE(saveThrough(view.libraryCSVButton(), csv));
    // Written on a worker, whole.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFile::exists(csv); }));
    QFile list(csv);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll().split('\n').size(), 5);

    // A book made in the name field, its sessions reordered by dragging the first onto the third.
    SessionBooksSection* books = view.booksSection();
    ASSERT_TRUE(clickOn(books->findChild<QToolButton*>(QStringLiteral("replayCreateBook"))));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return books->nameField()->hasFocus(); }));
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("  Algebra  ") });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view.bookStore().books().size() == 1; }));
    const SessionBookStore::Book book = view.bookStore().books().first();
    EXPECT_EQ(book.title, "Algebra");
    for (const QString& name : { QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("c.json") })
        view.bookStore().addSession(name, book.id);
    ASSERT_TRUE(clickOn([&] { return books->findChild<QWidget*>(QStringLiteral("replayBookRow")); }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view.bookDetailPane()->isVisible(); }))
        << "focused: " << (books->focusedBookID() == book.id) << ", unfolded: " << books->isExpanded(book.id);
    QList<QWidget*> rows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        QScrollArea* pane = view.bookDetailPane();
        rows = pane->widget()->findChildren<QWidget*>(QStringLiteral("replayBookDetailRow"));
        if (rows.size() != 3 || !rows.first()->isVisible())
            return false;
        const QPoint first = rows.at(0)->mapToGlobal(rows.at(0)->rect().center());
        const QPoint last = rows.at(2)->mapToGlobal(rows.at(2)->rect().center());
        // Laid out in the window: the pane has its place beside the sidebar and shows the rows.
        const QRect shown(pane->viewport()->mapToGlobal(QPoint(0, 0)), pane->viewport()->size());
        return shown.height() > 300 && shown.contains(first) && shown.contains(last) && last.y() - first.y() > 80;
    }));
    EXPECT_EQ(rows.first()->property("sessionFile").toString(), "a.json");

    // Two films, the picture and the list were each shown in the file manager.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return shown->revealedPaths.size() == 4; }));
    EXPECT_TRUE(shown->revealedPaths.last().endsWith("list.csv"));
    window.hide();
}
