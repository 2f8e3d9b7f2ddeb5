#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Export/SessionExportSettings.h>
#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/ReplayFilesNotice.h>
#include <QuorlinLectureKit/Replay/ReplayPageActivityRow.h>
#include <QuorlinLectureKit/Replay/ReplayStyle.h>
#include <QuorlinLectureKit/Replay/SessionBookDetailPane.h>
#include <QuorlinLectureKit/Replay/SessionBooksSection.h>
#include <QuorlinLectureKit/Replay/SessionReplayExportController.h>
#include <QuorlinLectureKit/Replay/SessionReplaySidebar.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Replay/SessionTranscriptPanel.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "Export/ExportFixtures.h"
#include "FileContents.h"
#include "InterfaceLanguageScope.h"
#include "Replay/ReplayFolderStorage.h"
#include "ScratchFilesystem.h"
#include "Sessions/SessionAudioFixtures.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>

namespace {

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
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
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
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !view().library().isLoading(); }));
    }
    // Opens a file as the user does (the session is read on a worker) and waits for it.
    bool open(const QUrl& url)
    {
        view().openExternalURL(url);
        return QuorlinTest::waitUntil([&] { return !view().isImporting() && !view().model().isLoading(); })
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

        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().library().isLoading(); }));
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

    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return fixture.view().model().session().has_value(); }));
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
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return fixture.view().model().deckLoaded(); }));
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
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QColor(canvas->grab().toImage().pixel(inside)) == Qt::white; }));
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

TEST(SessionReplayView, AnEmptyTranscriptKeepsThePanelsHeaderAtTheTopOnItsOwnDarkGround)
{
    const QPalette saved = QApplication::palette();
    for (const LectureChromeTheme theme : allCases<LectureChromeTheme>()) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        QApplication::setPalette(appearancePalette(theme));
        ReplayWindowFixture fixture;
        QFile transcript(fixture.path("s.transcript.json"));
        ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
        transcript.write(R"({"createdAt":"2024-03-05T09:00:00Z","locale":"en-US","segments":[],"sessionName":"s"})");
        transcript.close();
        fixture.show();
        ASSERT_TRUE(fixture.open(fixture.write("s.json",
            ReplayWindowFixture::session(
                { { 0.0, SessionEvent::slideChanged(0) }, { 9.0, SessionEvent::slideChanged(0) } }))));
        fixture.view().setShowTranscriptPanel(true);
        QApplication::processEvents();
        SessionTranscriptPanel* panel = fixture.view().transcriptPanel();
        ASSERT_TRUE(panel->isVisibleTo(fixture.window.get()));
        ASSERT_GT(panel->height(), 300);

        const QLabel* title = panel->findChild<QLabel*>(QStringLiteral("replayTranscriptTitle"));
        ASSERT_TRUE(title);
        EXPECT_LT(title->mapTo(panel, QPoint(0, 0)).y(), 40) << "the title sits at the top, not half-way down";
        const QList<QLabel*> empty = visibleLabels(*panel, QStringLiteral("No transcript"));
        ASSERT_EQ(empty.size(), 1);
        EXPECT_LT(empty.first()->mapTo(panel, QPoint(0, 0)).y(), 80);

        const QImage picture = panel->grab().toImage();
        const QColor ground(picture.pixel(picture.width() / 2, picture.height() - 20));
        EXPECT_LT(ground.lightness(), 60) << qPrintable(ground.name());
        EXPECT_GT(empty.first()->palette().color(QPalette::WindowText).lightness(), 150);
    }
    QApplication::setPalette(saved);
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

TEST(SessionReplayView, ATranscriptionFailureShowsItsReasonAndClears)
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

namespace {

// A word of two or more Latin letters: English left in a text meant for another language.
bool hasLatinWord(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(text).hasMatch();
}

} // namespace

TEST(SessionReplayView, EachFailureAlertSpeaksTheInterfaceLanguage)
{
    using Setter = void (SessionReplayView::*)(const std::optional<QString>&);
    const struct {
        Setter set;
        const char* korean;
        const char* english;
        const char* khmer;
    } failures[] = {
        { &SessionReplayView::setExportError, "내보내기 실패", "Export failed", "នាំចេញមិនបាន" },
        { &SessionReplayView::setMergeError, "병합 실패", "Merge failed", "បញ្ចូលគ្នាមិនបាន" },
        { &SessionReplayView::setSplitError, "분할 실패", "Split failed", "បំបែកមិនបាន" },
        { &SessionReplayView::setTranscribeError, "텍스트 변환 실패", "Transcribe failed", "សរសេរអត្ថបទមិនបាន" },
        { &SessionReplayView::setImportError, "가져오기 실패", "Import failed", "នាំចូលមិនបាន" },
        { &SessionReplayView::setRenameError, "제목 변경 실패", "Rename failed", "ប្ដូរឈ្មោះមិនបាន" },
        { &SessionReplayView::setTagsError, "태그 저장 실패", "Tags not saved", "រក្សាទុកស្លាកមិនបាន" },
        { &SessionReplayView::setDeleteError, "삭제 실패", "Delete failed", "លុបមិនបាន" },
    };
    const struct {
        AppLanguage language;
        const char* ok;
    } languages[]
        = { { AppLanguage::korean, "확인" }, { AppLanguage::english, "OK" }, { AppLanguage::khmer, "យល់ព្រម" } };

    ReplayWindowFixture fixture;
    fixture.show();
    QStringList shown;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        QStringList buttons;
        for (const QAbstractButton* button : box.buttons())
            buttons << button->text();
        shown.append(box.text() + " / " + box.informativeText() + " / " + buttons.join(','));
        return 0;
    });
    for (const auto& language : languages) {
        const InterfaceLanguageScope scope(language.language);
        for (const auto& failure : failures) {
            const QString title = QString::fromUtf8(language.language == AppLanguage::korean ? failure.korean
                    : language.language == AppLanguage::khmer                                ? failure.khmer
                                                                                             : failure.english);
            shown.clear();
            (fixture.view().*failure.set)(QStringLiteral("reason"));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !shown.isEmpty(); })) << failure.english;
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first(), title + " / reason / " + QString::fromUtf8(language.ok));
            if (language.language != AppLanguage::english) {
                EXPECT_FALSE(hasLatinWord(shown.first().remove(QStringLiteral(" / reason"))))
                    << qPrintable(shown.first());
            }
        }
    }
    QuorlinModalRouter::setRunAlert({});
}

TEST(SessionReplayView, TheTranscriptPanelSpeaksTheInterfaceLanguage)
{
    const struct {
        AppLanguage language;
        const char* title;
        const char* empty;
    } cases[] = {
        { AppLanguage::korean, "녹취록 · en-US", "녹취록 없음" },
        { AppLanguage::english, "Transcript · en-US", "No transcript" },
        { AppLanguage::khmer, "អត្ថបទ · en-US", "គ្មានអត្ថបទ" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const InterfaceLanguageScope scope(c.language);
        ReplayWindowFixture fixture;
        QFile transcript(fixture.path("s.transcript.json"));
        ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
        transcript.write(R"({"createdAt":"2024-03-05T09:00:00Z","locale":"en-US","segments":[],"sessionName":"s"})");
        transcript.close();
        fixture.show();
        ASSERT_TRUE(fixture.open(fixture.write("s.json",
            ReplayWindowFixture::session(
                { { 0.0, SessionEvent::slideChanged(0) }, { 9.0, SessionEvent::slideChanged(0) } }))));
        fixture.view().setShowTranscriptPanel(true);
        QApplication::processEvents();
        SessionTranscriptPanel* panel = fixture.view().transcriptPanel();
        const QLabel* title = panel->findChild<QLabel*>(QStringLiteral("replayTranscriptTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(visibleLabels(*panel, QString::fromUtf8(c.empty)).size(), 1);
    }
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
        EXPECT_EQ(message, "s.json and its audio file will be permanently deleted.\n\ns.json");
        EXPECT_EQ(QFile::exists(fixture.path("s.json")), !confirm);
    }
    EXPECT_TRUE(fixture.view().library().entries().isEmpty());
}

// "수학 2교시" lost its JSON when a session that named it as its thumbnail was deleted: now the
// confirmation names only the files that are the session's own, and only they go.
TEST(SessionReplayView, DeleteNamesAndRemovesOnlyTheSessionsOwnFiles)
{
    ReplayWindowFixture fixture;
    LectureSession math = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } });
    math.title = QStringLiteral("수학 2교시");
    fixture.write("수학 2교시.json", math);
    LectureSession physics = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } });
    physics.startedAt = physics.startedAt.addSecs(3600);
    physics.thumbnailFile = QStringLiteral("수학 2교시.json");
    physics.audioFile = QStringLiteral("session-P.m4a");
    fixture.write("session-P.json", physics);
    for (const char* name : { "session-P.m4a", "session-P.transcript.json" }) {
        QFile file(fixture.path(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QByteArray mathBytes = QuorlinTest::fileContents(fixture.path("수학 2교시.json"));
    fixture.show();
    std::optional<SessionLibrary::Entry> entry;
    for (const SessionLibrary::Entry& each : fixture.view().library().entries()) {
        if (each.name == QLatin1String("session-P.json"))
            entry = each;
    }
    ASSERT_TRUE(entry);

    QString message;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        message = box.informativeText();
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "Delete")
                button->click();
        }
        return 0;
    });
    fixture.view().requestDelete(*entry);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().pendingDelete(); }));
    QuorlinModalRouter::setRunAlert({});
    EXPECT_EQ(
        message, "session-P.json and its audio file will be permanently deleted.\n\nsession-P.json\nsession-P.m4a\nsession-P.transcript.json");
    EXPECT_EQ(QuorlinTest::fileContents(fixture.path("수학 2교시.json")), mathBytes);
    EXPECT_EQ(QDir(fixture.dir.path()).entryList(QDir::Files), QStringList { "수학 2교시.json" });
    ASSERT_EQ(fixture.view().library().entries().size(), 1);
}

// Opened, a session that names files not its own plays without them and says so.
TEST(SessionReplayView, ASessionNamingFilesNotItsOwnSaysSoWhenOpened)
{
    ReplayWindowFixture fixture;
    fixture.write("other.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    QFile audio(fixture.path("other.m4a"));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.close();
    LectureSession session = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } });
    session.audioFile = QStringLiteral("other.m4a");
    session.thumbnailFile = QStringLiteral("../picture.png");
    const QUrl url = fixture.write("mine.json", session);
    const QUrl plain = fixture.url("other.json");
    fixture.show();
    const InterfaceLanguageScope korean(AppLanguage::korean);
    ASSERT_TRUE(fixture.open(url));
    EXPECT_FALSE(fixture.view().model().audioURL());
    ReplayFilesNotice* notice = fixture.view().filesNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisibleTo(&fixture.view()));
    EXPECT_EQ(notice->text()->text(),
        QStringLiteral(
            "이 세션에 적힌 파일 중 이 세션의 파일이 아닌 것은 쓰지 않습니다: “other.m4a”, “../picture.png”."));
    ASSERT_TRUE(fixture.open(plain));
    EXPECT_FALSE(notice->isVisibleTo(&fixture.view())) << "another session has nothing to say";
}

// A folder that refuses writes (read-only, no permission): the title and the delete fail with a
// sentence in the interface language and the system's reason, never silently.
TEST(SessionReplayView, RenameAndDeleteRefusedByTheFolderAreToldWithTheReason)
{
    QuorlinTest::ScratchFilesystem scratch(1024 * 1024);
    FolderStorage storage;
    storage.folder = scratch.path();
    LectureSession session = ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } });
    session.title = QStringLiteral("수학 2교시");
    ASSERT_TRUE(session.write(QDir(scratch.path()).filePath("s.json")));
    if (!scratch.makeReadOnly())
        GTEST_SKIP() << "no read-only folder can be made here: " << qPrintable(scratch.whyNotMounted());
    const QString reason
        = scratch.isMounted() ? QStringLiteral("디스크가 읽기 전용입니다") : QStringLiteral("권한이 없습니다");
    const InterfaceLanguageScope korean(AppLanguage::korean);
    SessionReplayWindow window(
        storage, std::nullopt, nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    window.show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window.view().library().isLoading(); }));
    ASSERT_EQ(window.view().library().entries().size(), 1);
    const SessionLibrary::Entry entry = window.view().library().entries().first();

    QStringList shown;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        shown.append(box.text() + " / " + box.informativeText());
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "삭제")
                button->click();
        }
        return 0;
    });
    window.view().commitTitleEdit(entry, QStringLiteral("물리"));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown.last(), "제목 변경 실패 / ‘수학 2교시’ 세션의 제목을 바꾸지 못했습니다: " + reason + ".");
    window.view().requestDelete(entry);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return shown.size() == 3; }));
    QuorlinModalRouter::setRunAlert({});
    EXPECT_TRUE(shown[1].startsWith("이 세션을 삭제하시겠습니까? / ")) << qPrintable(shown[1]);
    EXPECT_EQ(shown[2], "삭제 실패 / ‘수학 2교시’ 세션을 삭제하지 못했습니다: " + reason + ".");
    EXPECT_TRUE(QFile::exists(QDir(scratch.path()).filePath("s.json")));
    ASSERT_EQ(window.view().library().entries().size(), 1);
    EXPECT_EQ(window.view().library().entries().first().customTitle, "수학 2교시");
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

namespace {

// The label of a row in the main list, by its session's file name.
QWidget* listRow(SessionReplayView& view, const QString& name)
{
    for (QWidget* row : view.sidebar()->rows()) {
        if (row->property("sessionName").toString() == name)
            return row->findChild<QWidget*>(QStringLiteral("replaySessionRowLabel"));
    }
    return nullptr;
}

QWidget* bookSessionRow(SessionReplayView& view, const QString& name)
{
    for (QWidget* row : view.booksSection()->findChildren<QWidget*>(QStringLiteral("replayBookSession"))) {
        if (row->property("sessionName").toString() == name)
            return row;
    }
    return nullptr;
}

void release(QWidget* widget)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::NoButton, {});
    QApplication::sendEvent(widget, &event);
}

QByteArray bookJSON(const QString& id, const QString& title, const QStringList& files)
{
    QStringList quoted;
    for (const QString& file : files)
        quoted.append(QStringLiteral("\"%1\"").arg(file));
    return QStringLiteral(R"({"id":"%1","title":"%2","createdAt":"2024-01-01T00:00:00Z","sessionFiles":[%3]})")
        .arg(id, title, quoted.join(QLatin1Char(',')))
        .toUtf8();
}

} // namespace

TEST(SessionReplayView, EveryWayOfOpeningFollowsTheFocusedBookRules)
{
    ReplayWindowFixture fixture;
    QTemporaryDir outside;
    for (const QString& name : { QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("c.json"),
             QStringLiteral("d.json"), QStringLiteral("E.JSON") })
        fixture.write(name, ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    // A bundle and two books from elsewhere, one with an upper-case extension.
    fixture.write(
        QStringLiteral("bundled.json"), ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    const QString bundle = QDir(outside.path()).filePath(QStringLiteral("lecture.quorlinsession"));
    ASSERT_FALSE(SessionBundleExporter::exportBundle(fixture.path(QStringLiteral("bundled.json")), bundle));
    QFile::remove(fixture.path(QStringLiteral("bundled.json")));
    const QString importedID = QStringLiteral("6A1E7B4C-1111-4222-8333-444455556666");
    const QString shoutedID = QStringLiteral("7B2F8C5D-1111-4222-8333-444455556666");
    const QString book = QDir(outside.path()).filePath(QStringLiteral("imported.quorlinbook"));
    const QString shouted = QDir(outside.path()).filePath(QStringLiteral("SHOUTED.QUORLINBOOK"));
    {
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bookJSON(importedID, QStringLiteral("Imported"), { QStringLiteral("a.json") }));
    }
    {
        QFile file(shouted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bookJSON(shoutedID, QStringLiteral("Shouted"), { QStringLiteral("b.json") }));
    }
    fixture.show();
    SessionReplayView& view = fixture.view();
    const std::optional<SessionBookStore::Book> focused = view.bookStore().createBook(QStringLiteral("Week 1"));
    ASSERT_TRUE(focused);
    view.bookStore().addSession(QStringLiteral("c.json"), focused->id);

    QString chosenInPanel;
    QuorlinModalRouter::setRunPanel([&](QFileDialog& panel) {
        panel.selectFile(chosenInPanel);
        return int(QDialog::Accepted);
    });
    const struct {
        const char* way;
        std::function<void()> open;
        std::optional<QString> focusedAfter; // a book's id, or the stage
        std::optional<QString> loadedAfter;
    } ways[] = {
        { "a row of the list", [&] { release(listRow(view, QStringLiteral("a.json"))); }, std::nullopt,
            QStringLiteral("a.json") },
        { "a row under a book",
            [&] {
                view.booksSection()->expandBook(focused->id);
                release(bookSessionRow(view, QStringLiteral("c.json")));
            },
            std::nullopt, QStringLiteral("c.json") },
        { "Open…",
            [&] {
                chosenInPanel = fixture.path(QStringLiteral("b.json"));
                view.openFile();
            },
            std::nullopt, QStringLiteral("b.json") },
        { "a file handed over", [&] { view.openExternalURL(QUrl::fromLocalFile(fixture.path("d.json"))); },
            std::nullopt, QStringLiteral("d.json") },
        { "a file handed over, upper case", [&] { view.openExternalURL(QUrl::fromLocalFile(fixture.path("E.JSON"))); },
            std::nullopt, QStringLiteral("E.JSON") },
        { "a bundle", [&] { view.openExternalURL(QUrl::fromLocalFile(bundle)); }, std::nullopt,
            QStringLiteral("bundled.json") },
        { "a book file through Open…",
            [&] {
                chosenInPanel = book;
                view.openFile();
            },
            importedID, std::nullopt },
        { "a book file handed over, upper case", [&] { view.openExternalURL(QUrl::fromLocalFile(shouted)); }, shoutedID,
            std::nullopt },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        view.booksSection()->setFocusedBookID(focused->id);
        ASSERT_TRUE(view.bookDetailPane()->isVisible());
        way.open();
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return !view.isImporting() && !view.model().isLoading() && !view.library().isLoading(); }));
        QApplication::processEvents();
        const std::optional<QUuid> expected
            = way.focusedAfter ? std::optional<QUuid>(QUuid(*way.focusedAfter)) : std::nullopt;
        EXPECT_EQ(view.booksSection()->focusedBookID(), expected);
        EXPECT_EQ(view.bookDetailPane()->isVisible(), expected.has_value());
        if (expected) {
            EXPECT_TRUE(view.booksSection()->isExpanded(*expected));
            const auto& books = view.bookStore().books();
            EXPECT_TRUE(std::any_of(books.begin(), books.end(), [&](const auto& b) { return b.id == *expected; }))
                << "the imported book is listed";
        }
        if (way.loadedAfter) {
            EXPECT_TRUE(view.model().isLoadedSession(*way.loadedAfter));
        }
    }
    QuorlinModalRouter::setRunPanel({});
}

TEST(SessionReplayView, BookFilesLeftOutAreNamedWithTheirReasonUnderTheBooks)
{
    ReplayWindowFixture fixture;
    ASSERT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("Books"))));
    {
        QFile huge(fixture.path(QStringLiteral("Books/a-huge.quorlinbook")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(70LL * 1024 * 1024));
        QFile junk(fixture.path(QStringLiteral("Books/b-junk.quorlinbook")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("{}");
    }
    fixture.show();
    SessionReplayView& view = fixture.view();
    ASSERT_TRUE(view.bookStore().createBook(QStringLiteral("Kept")));
    const auto notices = [&] {
        QStringList texts;
        for (QWidget* row : view.booksSection()->findChildren<QWidget*>(QStringLiteral("replayBookRefused"))) {
            for (QLabel* label : row->findChildren<QLabel*>()) {
                if (!label->text().isEmpty() && label->wordWrap())
                    texts.append(label->text());
            }
        }
        return texts;
    };
    EXPECT_EQ(notices(),
        QStringList({ QString::fromUtf8("\u201Ca-huge.quorlinbook\u201D could not be read: the file is larger than 4 MB"),
            QString::fromUtf8("\u201Cb-junk.quorlinbook\u201D could not be read: The file is not a book.") }));
    EXPECT_EQ(view.booksSection()->findChildren<QWidget*>(QStringLiteral("replayBookRow")).size(), 1);

    // In Korean, the same rows in Korean words.
    setPreferredAppLanguage(AppLanguage::korean);
    view.bookStore().refresh();
    const QStringList korean = notices();
    setPreferredAppLanguage(AppLanguage::english);
    ASSERT_EQ(korean.size(), 2);
    EXPECT_EQ(korean.first(), QString::fromUtf8("\u201Ca-huge.quorlinbook\u201D 북을 읽을 수 없습니다: 파일이 4 MB보다 큽니다"));
}

TEST(SessionReplayView, ALongBookListsItsSessionsAPageAtATimeAndAHugeOneIsRefused)
{
    ReplayWindowFixture fixture;
    for (const QString& name : { QStringLiteral("first.json"), QStringLiteral("last.json") })
        fixture.write(name, ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    // As full as a book may be; most of its names are no longer in the folder.
    QStringList files { QStringLiteral("first.json") };
    for (int n = 1; n < SessionBookStore::maximumSessionsPerBook - 1; ++n)
        files.append(QStringLiteral("gone-%1.json").arg(n));
    files.append(QStringLiteral("last.json"));
    const QString id = QStringLiteral("6A1E7B4C-1111-4222-8333-444455556666");
    ASSERT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("Books"))));
    {
        QFile file(fixture.path(QStringLiteral("Books/Long.quorlinbook")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bookJSON(id, QStringLiteral("Long"), files));
    }
    fixture.show();
    SessionReplayView& view = fixture.view();
    view.bookStore().refresh();
    QWidget* row = nullptr;
    for (QWidget* each : view.booksSection()->findChildren<QWidget*>(QStringLiteral("replayBookRow"))) {
        if (QUuid(each->property("bookID").toString()) == QUuid(id))
            row = each;
    }
    ASSERT_TRUE(row);
    const auto listed = [&] {
        return view.booksSection()->findChildren<QWidget*>(QStringLiteral("replayBookSession")).size()
            + view.booksSection()->findChildren<QWidget*>(QStringLiteral("replayBookMissingSession")).size();
    };
    QElapsedTimer timer;
    timer.start();
    release(row);
    QApplication::processEvents();
    // A busy machine's bound: every row of the book at once costs many times this.
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_TRUE(view.booksSection()->isExpanded(QUuid(id)));
    EXPECT_EQ(listed(), SessionBooksSection::sessionRowsPerPage);
    EXPECT_TRUE(bookSessionRow(view, QStringLiteral("first.json")));
    EXPECT_FALSE(bookSessionRow(view, QStringLiteral("last.json")));
    QWidget* more = view.booksSection()->findChild<QWidget*>(QStringLiteral("replayBookMoreSessions"));
    ASSERT_TRUE(more);
    release(more);
    QApplication::processEvents();
    EXPECT_EQ(listed(), 2 * SessionBooksSection::sessionRowsPerPage);
    // The detail pane lists the found sessions of its first page, and a button for the rest.
    ASSERT_TRUE(view.bookDetailPane()->isVisible());
    EXPECT_EQ(view.bookDetailPane()->findChildren<QWidget*>(QStringLiteral("replayBookDetailRow")).size(), 1);
    auto* detailMore = view.bookDetailPane()->findChild<QAbstractButton*>(QStringLiteral("replayBookDetailMore"));
    ASSERT_TRUE(detailMore);
    for (int page = 0; page < 40 && detailMore; ++page) {
        detailMore->click();
        QApplication::processEvents();
        detailMore = view.bookDetailPane()->findChild<QAbstractButton*>(QStringLiteral("replayBookDetailMore"));
    }
    EXPECT_FALSE(detailMore);
    EXPECT_EQ(view.bookDetailPane()->findChildren<QWidget*>(QStringLiteral("replayBookDetailRow")).size(), 2);

    // A book file of 100,000 sessions handed over: refused in words, nothing copied.
    QTemporaryDir outside;
    const QString huge = QDir(outside.path()).filePath(QStringLiteral("huge.quorlinbook"));
    {
        QStringList many;
        for (int n = 0; n < 100000; ++n)
            many.append(QStringLiteral("session-%1.json").arg(n));
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bookJSON(QStringLiteral("7B2F8C5D-1111-4222-8333-444455556666"), QStringLiteral("Huge"), many));
    }
    QStringList shown;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        shown.append(box.informativeText());
        return 0;
    });
    timer.restart();
    view.openExternalURL(QUrl::fromLocalFile(huge));
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !shown.isEmpty(); }));
    QuorlinModalRouter::setRunAlert({});
    EXPECT_EQ(shown, QStringList { SessionBookStore::tooManySessionsText() });
    EXPECT_EQ(QDir(fixture.path(QStringLiteral("Books"))).entryList(QDir::Files), QStringList { "Long.quorlinbook" });
}

TEST(SessionReplayView, TheListFollowsTheFolderWhileTheWindowIsOpen)
{
    ReplayWindowFixture fixture;
    fixture.write("a.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    fixture.show();
    SessionReplayView& view = fixture.view();
    const auto names = [&] {
        QStringList listed;
        for (const SessionLibrary::Entry& entry : view.library().entries())
            listed.append(entry.name);
        listed.sort();
        return listed;
    };
    ASSERT_EQ(names(), QStringList { "a.json" });

    // Made, renamed and deleted by someone else (a recording, the file manager), twice over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fixture.write("b.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return names() == QStringList({ "a.json", "b.json" }); }));
        ASSERT_TRUE(QFile::rename(fixture.path("b.json"), fixture.path("c.json")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return names() == QStringList({ "a.json", "c.json" }); }));
        ASSERT_TRUE(QFile::remove(fixture.path("c.json")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return names() == QStringList({ "a.json" }); }));
    }

    // The shown session deleted elsewhere leaves the stage; its book shows it as missing.
    const std::optional<SessionBookStore::Book> book = view.bookStore().createBook(QStringLiteral("Week 1"));
    ASSERT_TRUE(book);
    view.bookStore().addSession(QStringLiteral("a.json"), book->id);
    ASSERT_TRUE(fixture.open(QUrl::fromLocalFile(fixture.path("a.json"))));
    view.booksSection()->expandBook(book->id);
    ASSERT_TRUE(QFile::remove(fixture.path("a.json")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return names().isEmpty() && !view.model().session(); }));
    EXPECT_FALSE(view.model().sessionURL());
    EXPECT_FALSE(view.booksSection()->findChild<QWidget*>(QStringLiteral("replayBookMissingSession")) == nullptr);

    // A session deleted here leaves the stage and every book that listed it.
    fixture.write("d.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return names() == QStringList({ "d.json" }); }));
    const std::optional<SessionBookStore::Book> other = view.bookStore().createBook(QStringLiteral("Week 2"));
    view.bookStore().addSession(QStringLiteral("d.json"), book->id);
    view.bookStore().addSession(QStringLiteral("d.json"), other->id);
    ASSERT_TRUE(fixture.open(QUrl::fromLocalFile(fixture.path("d.json"))));
    QuorlinModalRouter::setRunAlert([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "Delete")
                button->click();
        }
        return 0;
    });
    view.requestDelete(view.library().entries().first());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.pendingDelete(); }));
    QuorlinModalRouter::setRunAlert({});
    EXPECT_FALSE(view.model().session());
    for (const SessionBookStore::Book& each : view.bookStore().books())
        EXPECT_FALSE(each.sessionFiles.contains(QStringLiteral("d.json"))) << each.title.toStdString();

    // A hidden window stops following; shown again it lists what changed meanwhile.
    fixture.window->hide();
    fixture.write("e.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    fixture.show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return names() == QStringList({ "e.json" }); }));
}

TEST(SessionReplayView, ItsDialogsAreReadableInEitherLook)
{
    ReplayWindowFixture fixture;
    fixture.write("s.json", ReplayWindowFixture::session({ { 0.0, SessionEvent::slideChanged(0) } }));
    fixture.show();
    const QPalette saved = QApplication::palette();
    for (const LectureChromeTheme theme : allCases<LectureChromeTheme>()) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        QApplication::setPalette(appearancePalette(theme));
        QStringList unreadable;
        int boxes = 0;
        QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
            ++boxes;
            box.ensurePolished();
            const QColor background = box.palette().color(QPalette::Window);
            for (QLabel* label : box.findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                label->ensurePolished();
                const QColor text = label->palette().color(label->foregroundRole());
                if (std::abs(text.lightness() - background.lightness()) < 100)
                    unreadable.append(label->text());
            }
            return QMessageBox::Cancel;
        });
        fixture.view().requestDelete(fixture.view().library().entries().first());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().pendingDelete(); }));
        fixture.view().editBookmarkPrompt(1.0, QStringLiteral("b"), SessionBookmarkCategory::note);
        fixture.view().setExportError(QStringLiteral("disk full"));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !fixture.view().exportError(); }));
        QuorlinModalRouter::setRunAlert({});
        EXPECT_EQ(boxes, 3);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(" | ").toStdString();
    }
    QApplication::setPalette(saved);
    EXPECT_TRUE(QFile::exists(fixture.path("s.json")));
}

// The merge banner takes its own row under the tool bar in every language, at the window's first
// size and at its smallest: it never lies over the tool bar, stays inside the stage column, and its
// text is read whole (wrapped onto more lines where the column is narrow).
TEST(SessionReplayView, TheMergeBannerNeverCoversTheToolBarAndIsReadWhole)
{
    const AppLanguage languages[] = { AppLanguage::korean, AppLanguage::english, AppLanguage::khmer };
    const QSize sizes[] = { QSize(980, 680), QSize(640, 440) };
    const QString titles[] = { QStringLiteral("Algebra"),
        QStringLiteral("미적분 — 극한과 연속, 2학기 복습 (Calculus limits and continuity review)") };
    for (const AppLanguage language : languages) {
        const InterfaceLanguageScope scope(language);
        for (const QSize& size : sizes) {
            for (const QString& title : titles) {
                SCOPED_TRACE(testing::Message() << int(language) << " " << size.width() << "x" << size.height() << " "
                                                << title.toStdString());
                ReplayWindowFixture fixture;
                LectureSession session = ReplayWindowFixture::session({ { 0, SessionEvent::slideChanged(0) } });
                session.title = title;
                fixture.write(QStringLiteral("a.json"), session);
                fixture.window->resize(size);
                fixture.show();
                SessionReplayView& view = fixture.view();
                ASSERT_EQ(view.library().entries().size(), 1);
                view.setMergeSelection(view.library().entries().first());
                QWidget* banner = view.mergePendingBanner();
                ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                    QApplication::processEvents();
                    return banner->isVisible() && banner->width() > 0;
                }));
                const QRect toolbar(view.toolbar()->mapTo(&view, QPoint()), view.toolbar()->size());
                const QRect shown(banner->mapTo(&view, QPoint()), banner->size());
                EXPECT_FALSE(shown.intersects(toolbar)) << "banner " << shown.y() << "+" << shown.height()
                                                        << " tool bar " << toolbar.y() << "+" << toolbar.height();
                EXPECT_GE(shown.left(), toolbar.left());
                EXPECT_LE(shown.right(), toolbar.right());
                const auto* text = banner->findChild<WrappedTextLabel*>(QStringLiteral("replayMergePendingText"));
                ASSERT_TRUE(text);
                EXPECT_TRUE(text->text().contains(title));
                EXPECT_TRUE(text->showsWholeText()) << text->width() << "x" << text->height();
                EXPECT_TRUE(QRect(QPoint(), banner->size()).contains(QRect(text->mapTo(banner, QPoint()), text->size())));
                const auto* cancel = banner->findChild<QWidget*>(QStringLiteral("replayMergeCancel"));
                ASSERT_TRUE(cancel);
                EXPECT_TRUE(
                    QRect(QPoint(), banner->size()).contains(QRect(cancel->mapTo(banner, QPoint()), cancel->size())));
                view.setMergeSelection(std::nullopt);
                EXPECT_FALSE(banner->isVisible());
            }
        }
    }
}

// What the application's quit asks of the replay window: a merge and a film that are being made
// stop, are waited for, and leave no scratch file, neither in the session folder nor in the films'
// private folder; the sessions stay as they were.
TEST(SessionReplayView, StoppingForAQuitEndsAMergeAndAFilmAndLeavesNoScratch)
{
    const ExportFixtures::PrivateTemp temp;
    UserDefaults::standard().clear();
    ReplayWindowFixture fixture;
    LectureSession shortOne = ReplayWindowFixture::session(
        { { 0, SessionEvent::slideChanged(0) }, { 0.5, SessionEvent::slideChanged(0) } });
    LectureSession longOne = ReplayWindowFixture::session(
        { { 0, SessionEvent::slideChanged(0) }, { 6 * 3600.0, SessionEvent::slideChanged(0) } });
    longOne.startedAt = longOne.startedAt.addDays(1);
    longOne.audioFile = QStringLiteral("long.wav");
    ASSERT_TRUE(SessionAudioFixtures::makeSparseWav(fixture.path(QStringLiteral("long.wav")), qint64(2) << 30));
    fixture.write(QStringLiteral("short.json"), shortOne);
    const QUrl longURL = fixture.write(QStringLiteral("long.json"), longOne);
    fixture.show();
    SessionReplayView& view = fixture.view();
    ASSERT_EQ(view.library().entries().size(), 2);
    const QStringList before = QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    // A merge of the two (hours of sound to encode) and the film of the long one, both under way.
    const auto entry = [&](const QString& name) {
        for (const SessionLibrary::Entry& e : view.library().entries()) {
            if (e.name == name)
                return e;
        }
        return SessionLibrary::Entry {};
    };
    view.performMerge(entry(QStringLiteral("short.json")), entry(QStringLiteral("long.json")));
    ASSERT_TRUE(fixture.open(longURL));
    QuorlinModalRouter::setRunPanel([&](QFileDialog& panel) {
        panel.selectFile(fixture.path(QStringLiteral("film.mp4")));
        return int(QDialog::Accepted);
    });
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::widthKey), 160);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::heightKey), 90);
    UserDefaults::standard().setValue(QString::fromLatin1(SessionExportSettings::fpsKey), 1);
    view.exports().exportVideo();
    QuorlinModalRouter::setRunPanel({});
    ASSERT_TRUE(view.exports().isExporting());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        QApplication::processEvents();
        return !QDir(fixture.dir.path())
                    .entryList({ QStringLiteral(".quorlin-audio-*.m4a") }, QDir::Files | QDir::Hidden)
                    .isEmpty()
            && !ExportFixtures::leftoverTemporaryFilms().isEmpty() && view.exports().exportProgress() > 0;
    }));

    EXPECT_TRUE(view.stopBackgroundWork(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs)));
    EXPECT_EQ(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    EXPECT_EQ(ExportFixtures::leftoverTemporaryFilms(), QStringList());
    fixture.window.reset();
    UserDefaults::standard().clear();
}
