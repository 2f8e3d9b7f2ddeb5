#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/ReplayPageActivityRow.h>
#include <QuorlinLectureKit/Replay/ReplayStyle.h>
#include <QuorlinLectureKit/Replay/SessionReplaySidebar.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Replay/SessionTranscriptPanel.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class FolderStorage : public SessionReplayStorageProviding {
public:
    QString folder;
    QString sessionReplayStoragePath() const override { return folder; }
    std::optional<QUrl> sessionReplayStorageURL() override
    {
        return folder.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(folder));
    }
};

SerializedDrawnItem redLine(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0.0 };
    item.shape.to = { x, 1.0 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 0.02;
    return item;
}

struct ReplayWindowFixture {
    QTemporaryDir dir;
    FolderStorage storage;
    std::unique_ptr<SessionReplayWindow> window;

    ReplayWindowFixture()
    {
        storage.folder = dir.path();
        window = std::make_unique<SessionReplayWindow>(
            storage, std::nullopt, nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    }
    SessionReplayView& view() { return window->view(); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QUrl write(const QString& name, const LectureSession& session)
    {
        EXPECT_TRUE(session.write(path(name)));
        return QUrl::fromLocalFile(path(name));
    }
    static LectureSession session(QList<SessionTimedEvent> events)
    {
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.events = std::move(events);
        return session;
    }
    // Shows the window and waits for its session list (read on a worker).
    void show()
    {
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !view().library().isLoading(); }, 30000));
    }
    // Opens a file as the user does (the session is read on a worker) and waits for it.
    bool open(const QUrl& url)
    {
        view().openExternalURL(url);
        return QuorlinTest::waitUntil([&] { return !view().isImporting() && !view().model().isLoading(); }, 30000)
            && view().model().sessionURL() == url;
    }
};

QList<QLabel*> visibleLabels(QWidget& root, const QString& text)
{
    QList<QLabel*> found;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(&root))
            found.append(label);
    }
    return found;
}

TEST(ReplayTexts, ClockAndSummaryTexts)
{
    const struct {
        double seconds;
        const char* clock;
    } clocks[] = {
        { 0, "00:00" },
        { 59.9, "00:59" },
        { 60, "01:00" },
        { 3725.4, "62:05" },
        { 6000, "100:00" },
        { -1, "00:00" },
        { std::nan(""), "00:00" },
        { std::numeric_limits<double>::infinity(), "00:00" },
    };
    for (const auto& c : clocks)
        EXPECT_EQ(SessionReplayView::formatTime(c.seconds), c.clock) << c.seconds;
    EXPECT_FALSE(SessionReplayView::formatTime(1e300).isEmpty()) << "a huge time is capped, not undefined";

    const struct {
        double seconds;
        const char* text;
    } totals[] = { { 59.9, "0m" }, { 3599, "59m" }, { 3600, "1h 00m" }, { 3661, "1h 01m" }, { 90420, "25h 07m" } };
    for (const auto& c : totals)
        EXPECT_EQ(SessionReplayView::formatSummaryDuration(c.seconds), c.text) << c.seconds;

    EXPECT_EQ(ReplayStyle::pageBarHelp(2, 5, 1, 127), QString::fromUtf8("p3 · drawings 5 · bookmarks 1 · 02:07"));
    SessionTimelineMarker important { 1, 30, SessionTimelineMarker::Kind::bookmark, "Key formula",
        SessionBookmarkCategory::important };
    EXPECT_EQ(ReplayStyle::bookmarkMarkerHelp(important), "Important: Key formula");
    SessionTimelineMarker note { 2, 725, SessionTimelineMarker::Kind::bookmark, "", SessionBookmarkCategory::note };
    EXPECT_EQ(ReplayStyle::bookmarkMarkerHelp(note), "Note @ 12:05");
}

TEST(SessionReplayView, WindowOpensAt980By680AndAnEmptyFolderSaysSo)
{
    ReplayWindowFixture fixture;
    fixture.show();
    EXPECT_EQ(fixture.window->size(), QSize(980, 680));
    EXPECT_EQ(fixture.window->minimumSize(), QSize(640, 440));
    EXPECT_EQ(fixture.window->windowTitle(), QString::fromUtf8("Quorlin — Session Replay"));
    EXPECT_EQ(visibleLabels(*fixture.window, "No saved sessions").size(), 1);
    EXPECT_FALSE(fixture.view().sidebar()->searchField()->isVisibleTo(fixture.window.get()));
    const QImage picture = fixture.window->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // No session chosen: the canvas stays black, with no page placeholder.
    const QImage canvas = fixture.view().canvas()->grab().toImage();
    EXPECT_EQ(QColor(canvas.pixel(canvas.width() / 2, canvas.height() / 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(canvas.pixel(10, 10)), QColor(Qt::black));

    fixture.window->close();
    EXPECT_FALSE(fixture.window->isVisible()) << "closing hides";
}

TEST(SessionReplayView, TheWindowShowsBeforeItsListIsReadAndSaysItIsLoading)
{
    const struct {
        AppLanguage language;
        bool withSession;
        const char* loading;
        const char* empty;
    } cases[] = {
        { AppLanguage::english, true, "Loading…", "No saved sessions" },
        { AppLanguage::korean, false, "불러오는 중…", "저장된 세션이 없습니다" },
    };
    for (const auto& c : cases) {
        setPreferredAppLanguage(c.language);
        ReplayWindowFixture fixture;
        if (c.withSession)
            fixture.write("a.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
        fixture.window->show();
        // Shown, painted and back in the event loop before the folder's read is published.
        EXPECT_TRUE(fixture.view().library().isLoading()) << c.loading;
        EXPECT_EQ(visibleLabels(*fixture.window, QString::fromUtf8(c.loading)).size(), 1) << c.loading;
        EXPECT_TRUE(visibleLabels(*fixture.window, QString::fromUtf8(c.empty)).isEmpty()) << c.loading;
        EXPECT_FALSE(fixture.window->grab().isNull());

        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().library().isLoading(); }, 30000));
        EXPECT_TRUE(visibleLabels(*fixture.window, QString::fromUtf8(c.loading)).isEmpty()) << c.loading;
        EXPECT_EQ(fixture.view().sidebar()->rows().size(), c.withSession ? 1 : 0) << c.loading;
        EXPECT_EQ(visibleLabels(*fixture.window, QString::fromUtf8(c.empty)).size(), c.withSession ? 0 : 1)
            << c.loading;
    }
    setPreferredAppLanguage(AppLanguage::english);
}

TEST(SessionReplayView, RowsShowThreeTagsAndTheRestAsACount)
{
    ReplayWindowFixture fixture;
    LectureSession five = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } });
    five.tags = QStringList { "a", "b", "c", "d", "e" };
    five.title = "<b>bold</b>";
    fixture.write("five.json", five);
    LectureSession three = five;
    three.tags = QStringList { "x", "y", "z" };
    three.startedAt = five.startedAt.addSecs(-60);
    fixture.write("three.json", three);
    fixture.show();

    const QList<QWidget*> rows = fixture.view().sidebar()->rows();
    ASSERT_EQ(rows.size(), 2);
    auto tagsOf = [](QWidget* row) {
        QStringList texts;
        for (QLabel* label : row->findChildren<QLabel*>(QStringLiteral("replayRowTag")))
            texts.append(label->text());
        return texts;
    };
    EXPECT_EQ(tagsOf(rows[0]), (QStringList { "a", "b", "c" }));
    ASSERT_NE(rows[0]->findChild<QLabel*>(QStringLiteral("replayRowMoreTags")), nullptr);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("replayRowMoreTags"))->text(), "+2");
    EXPECT_EQ(tagsOf(rows[1]), (QStringList { "x", "y", "z" }));
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("replayRowMoreTags")), nullptr);
    QLabel* title = rows[0]->findChild<QLabel*>(QStringLiteral("replayRowTitle"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText) << "titles from files are never read as markup";
    EXPECT_EQ(title->text(), "<b>bold</b>");
}

TEST(SessionReplayView, MissingDeckShowsThePlaceholderWithTheInkOverIt)
{
    ReplayWindowFixture fixture;
    LectureSession session = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(2) },
        { 0.5, SessionEvent::drawingAdded(2, redLine(0.5)) }, { 10.0, SessionEvent::slideChanged(0) } });
    session.sourceURL = fixture.path("gone.pdf");
    fixture.show();
    ASSERT_TRUE(fixture.open(fixture.write("s.json", session)));
    fixture.view().model().seek(1);
    QApplication::processEvents();

    ReplayCanvas* canvas = fixture.view().canvas();
    canvas->resize(640, 360);
    const QImage picture = canvas->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(20, 20, 20)) << "dark grey 0.08 over the whole view";
    const QColor middle = picture.pixel(320, 40);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60) << "the ink lies over the placeholder";
    EXPECT_EQ(ReplayCanvas::placeholderText(2), "Slide 3 (source missing)");
}

TEST(SessionReplayView, OpeningShowsTheLoadingStateAtOnceAndTheSessionFollows)
{
    ReplayWindowFixture fixture;
    const QUrl url = fixture.write("lecture.json",
        ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) },
            { 0.5, SessionEvent::drawingAdded(0, redLine(0.5)) }, { 10.0, SessionEvent::slideChanged(1) } }));
    fixture.show();
    // The read's result comes as an event: until events run, the window shows the loading state.
    fixture.view().openExternalURL(url);
    ASSERT_TRUE(fixture.view().model().isLoading());

    auto* name = fixture.view().findChild<QLabel*>(QStringLiteral("replaySessionName"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isVisibleTo(fixture.window.get()));
    EXPECT_EQ(name->text(), "lecture.json") << "the file being read is named at once";
    QWidget* row = nullptr;
    for (QWidget* candidate : fixture.view().findChildren<QWidget*>(QStringLiteral("replaySessionRow")))
        if (candidate->property("sessionName").toString() == "lecture.json")
            row = candidate;
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->property("isCurrent").toBool()) << "the row being opened is marked";
    ReplayCanvas* canvas = fixture.view().canvas();
    canvas->resize(640, 360);
    bool saysLoading = false;
    const QImage loading = canvas->grab().toImage();
    for (int x = 200; x < 440 && !saysLoading; ++x)
        saysLoading = QColor(loading.pixel(x, 180)).lightness() > 60;
    EXPECT_TRUE(saysLoading) << "while it reads, the stage says so";
    auto* summary = fixture.view().findChild<QLabel*>(QStringLiteral("replaySessionSummary"));
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->isVisibleTo(fixture.window.get())) << "no totals before the session is read";

    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return fixture.view().model().session().has_value(); }, 30000));
    EXPECT_EQ(name->text(), "lecture.json");
    EXPECT_TRUE(summary->isVisibleTo(fixture.window.get()));
    EXPECT_TRUE(fixture.view().model().isLoadedSession("lecture.json"));
    EXPECT_EQ(ReplayCanvas::loadingText(), "Loading session…");
}

TEST(SessionReplayView, AFourByThreePageGetsSideBarsAndKeepsItsInkInside)
{
    ReplayWindowFixture fixture;
    ASSERT_TRUE(DeckFixtures::writeFile(
        fixture.path("deck.pdf"), DeckFixtures::pdf({ { QSizeF(400, 300), 0, Qt::white, {} } })));
    LectureSession session = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) },
        { 0.5, SessionEvent::drawingAdded(0, redLine(0.0)) }, { 10.0, SessionEvent::slideChanged(0) } });
    session.sourceURL = fixture.path("deck.pdf");
    fixture.show();
    ASSERT_TRUE(fixture.open(fixture.write("s.json", session)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return fixture.view().model().deckLoaded(); }, 30000));
    fixture.view().model().seek(1);
    fixture.window->resize(1400, 600);
    QApplication::processEvents();
    ReplayCanvas* canvas = fixture.view().canvas();
    const QRectF page = fixture.view().model().slideContentRect(0, QRectF(canvas->rect()));
    ASSERT_GT(page.left(), 100) << "a wide stage leaves room beside a 4:3 page";
    EXPECT_NEAR(page.width() / page.height(), 4.0 / 3.0, 0.01);
    const int y = canvas->height() / 2;
    const QPoint inside = page.center().toPoint() + QPoint(page.width() / 4, 0);
    // The first paint asks for the page; it arrives from a worker and the canvas paints again.
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return QColor(canvas->grab().toImage().pixel(inside)) == Qt::white; }, 20000));
    const QImage picture = canvas->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(int(page.left()) / 2, y)), QColor(Qt::black)) << "bar beside the page";
    EXPECT_EQ(QColor(picture.pixel(int(page.right()) + 20, y)), QColor(Qt::black));
    const QColor ink = picture.pixel(int(page.left()) + 2, y);
    EXPECT_GT(ink.red(), 200) << "ink at the page's left edge, not the window's";
    EXPECT_LT(ink.green(), 100);
    EXPECT_EQ(QColor(picture.pixel(2, y)), QColor(Qt::black));
}

TEST(SessionReplayView, TranscriptRowFollowsTheClockAndAClickSeeks)
{
    ReplayWindowFixture fixture;
    LectureSession session = ReplayWindowFixture::session(
        { { 0.0, SessionEvent::slideChanged(0) }, { 60.0, SessionEvent::slideChanged(1) } });
    QString segments;
    for (int i = 0; i < 40; ++i)
        segments
            += QStringLiteral("%1{\"d\":1,\"t\":%2,\"text\":\"line %3 <i>x</i>\"}").arg(i ? "," : "").arg(i).arg(i);
    QFile transcript(fixture.path("s.transcript.json"));
    ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
    transcript.write(
        QStringLiteral(R"({"createdAt":"2024-03-05T09:00:00Z","locale":"en-US","segments":[%1],"sessionName":"s"})")
            .arg(segments)
            .toUtf8());
    transcript.close();
    fixture.show();
    ASSERT_TRUE(fixture.open(fixture.write("s.json", session)));
    fixture.view().setShowTranscriptPanel(true);
    QApplication::processEvents();
    SessionTranscriptPanel* panel = fixture.view().transcriptPanel();
    ASSERT_TRUE(panel->isVisibleTo(fixture.window.get()));
    ASSERT_EQ(panel->rowCount(), 40);
    EXPECT_EQ(panel->highlightedRow(), 0);

    fixture.view().model().seek(30.5);
    EXPECT_EQ(panel->highlightedRow(), 30);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QRect visible(QPoint(0, 0), panel->listView()->viewport()->size());
        return visible.contains(panel->rowRect(30).center());
    }));

    // Only the rows that stop or start being current are restyled.
    int restyled = 0;
    QObject::connect(panel->listView()->model(), &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& from, const QModelIndex& to) { restyled += to.row() - from.row() + 1; });
    fixture.view().model().seek(31.5);
    EXPECT_EQ(panel->highlightedRow(), 31);
    EXPECT_EQ(restyled, 2);
    fixture.view().model().seek(31.7);
    EXPECT_EQ(restyled, 2) << "the same segment stays as it is";

    EXPECT_EQ(panel->rowText(3), "line 3 <i>x</i>") << "shown as plain text";
    panel->listView()->scrollTo(panel->listView()->model()->index(3, 0));
    QApplication::processEvents();
    QTest::mouseClick(panel->listView()->viewport(), Qt::LeftButton, {}, panel->rowRect(3).center());
    EXPECT_DOUBLE_EQ(fixture.view().model().currentTime(), 3);
}

TEST(SessionReplayView, BookmarkPromptStoresTrimmedTitleAndAnExplicitCategory)
{
    ReplayWindowFixture fixture;
    const QUrl url = fixture.write("s.json",
        ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) },
            { 725.0, SessionEvent::bookmark("before", std::nullopt) }, { 800.0, SessionEvent::slideChanged(1) } }));
    fixture.show();
    ASSERT_TRUE(fixture.open(url));

    QString informative;
    QString selected;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        informative = box.informativeText();
        auto* title = box.findChild<QLineEdit*>(QStringLiteral("bookmarkTitle"));
        auto* category = box.findChild<QComboBox*>(QStringLiteral("bookmarkCategory"));
        selected = category->currentText();
        title->setText(QStringLiteral("  \t "));
        box.buttons().first()->click();
        return QuorlinAlert::firstButtonReturn;
    });
    fixture.view().editBookmarkPrompt(725, "before", SessionBookmarkCategory::note);
    QuorlinModalRouter::setRunAlert({});

    EXPECT_EQ(informative, "@ 12:05");
    EXPECT_EQ(selected, "Note");
    const auto stored = LectureSession::load(url.toLocalFile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->events.at(1).event.title, "");
    EXPECT_EQ(stored->events.at(1).event.category, SessionBookmarkCategory::note) << "stored explicitly";
}

TEST(SessionReplayView, FailuresShowUnderFixedEnglishTitlesAndClear)
{
    ReplayWindowFixture fixture;
    fixture.show();
    QStringList shown;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        shown.append(box.text() + " / " + box.informativeText() + " / " + box.buttons().first()->text());
        return 0;
    });
    fixture.view().runTranscription();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().isTranscribing(); }));
    QuorlinModalRouter::setRunAlert({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), "Transcribe failed / Session has no audio track / OK");
    EXPECT_FALSE(fixture.view().transcribeError());
}

TEST(SessionReplayView, DeleteAsksFirstAndCancelKeepsTheSession)
{
    ReplayWindowFixture fixture;
    fixture.write("s.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    fixture.show();
    ASSERT_EQ(fixture.view().library().entries().size(), 1);
    const SessionLibrary::Entry entry = fixture.view().library().entries().first();

    for (const bool confirm : { false, true }) {
        QString message;
        QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
            message = box.informativeText();
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == (confirm ? "Delete" : "Cancel"))
                    button->click();
            }
            return 0;
        });
        fixture.view().requestDelete(entry);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().pendingDelete(); }));
        QuorlinModalRouter::setRunAlert({});
        EXPECT_EQ(message, "s.json and its audio file will be permanently deleted.");
        EXPECT_EQ(QFile::exists(fixture.path("s.json")), !confirm);
    }
    EXPECT_TRUE(fixture.view().library().entries().isEmpty());
}

TEST(SessionReplayView, ExportSettingsReadTheirDefaultsAndStoreAtOnce)
{
    EXPECT_EQ(SessionReplayView::storedSetting(SessionReplayView::exportBitrateMbpsSetting), 8);
    SessionReplayView::setStoredSetting(SessionReplayView::exportBitrateMbpsSetting, 12);
    EXPECT_EQ(SessionReplayView::storedSetting(SessionReplayView::exportBitrateMbpsSetting), 12);
    UserDefaults::standard().remove(QStringLiteral("export.bitrateMbps"));
    EXPECT_EQ(SessionReplayView::storedSetting(SessionReplayView::exportWidthSetting), 1920);
}

} // namespace
