#include <QuorlinLectureKit/Export/SessionBookFilmExport.h>
#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/ReplayPageActivityRow.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionDeckParts.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "Export/ExportFixtures.h"
#include "Replay/ReplayFolderStorage.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ExportFixtures;

namespace {

const QColor red(220, 30, 30), green(30, 200, 30), blue(30, 30, 220), yellow(230, 220, 30), inkColour(0, 0, 0);

// A vertical black bar at x (of the page's width), top to bottom.
SerializedDrawnItem barAt(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0.05 };
    item.shape.to = { x, 0.95 };
    item.color = SerializedColor(0, 0, 0, 1);
    item.lineWidth = 0.08;
    return item;
}

// Two lectures of 2 s on two real PDF decks of two pages each (first: red, green; second: blue,
// yellow), each inking its first page: the first on the left, the second on the right. Their
// merge shows the first deck for 2 s, then the second.
struct TwoDeckLectures {
    QTemporaryDir dir;
    QString first, second, merged;

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    TwoDeckLectures()
    {
        const auto pdf = [](const QColor& a, const QColor& b) {
            return DeckFixtures::pdf({ { QSizeF(640, 360), 0, a, {} }, { QSizeF(640, 360), 0, b, {} } });
        };
        EXPECT_TRUE(DeckFixtures::writeFile(path("first.pdf"), pdf(red, green)));
        EXPECT_TRUE(DeckFixtures::writeFile(path("second.pdf"), pdf(blue, yellow)));
        first = lecture("session-a.json", "first.pdf", 0.2);
        second = lecture("session-b.json", "second.pdf", 0.8);
        const SessionMergeResult result = SessionMerger::mergeNow(first, second);
        EXPECT_FALSE(result.error);
        merged = result.sessionJSONPath.value_or(QString());
    }

    QString lecture(const QString& name, const QString& deck, double inkX) const
    {
        LectureSession s;
        s.startedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc());
        s.sourceURL = path(deck);
        s.events = { { 0.0, SessionEvent::slideChanged(0) }, { 0.2, SessionEvent::drawingAdded(0, barAt(inkX)) },
            { 1.0, SessionEvent::slideChanged(1) }, { 2.0, SessionEvent::slideChanged(1) } };
        EXPECT_TRUE(s.write(path(name)));
        return path(name);
    }
};

// What a moment of a lecture looks like: the page's colour, and what lies at 20 % and 80 % of the
// page's width (the two lectures' ink places), all at half its height.
struct Look {
    QColor page, left, right;
};

// The merged session (4 s), at known times.
const struct {
    double at;
    Look look;
} mergedMoments[] = {
    { 0.5, { red, inkColour, red } },
    { 1.5, { green, green, green } },
    { 2.5, { blue, blue, inkColour } }, // the first lecture's ink never reaches the second deck
    { 3.5, { yellow, yellow, yellow } },
};

::testing::AssertionResult looksLike(const QImage& picture, const QRectF& page, const Look& look)
{
    const int y = int(page.top() + page.height() / 2);
    const struct {
        const char* where;
        double x;
        QColor expected;
    } points[] = { { "page", 0.5, look.page }, { "left", 0.2, look.left }, { "right", 0.8, look.right } };
    for (const auto& p : points) {
        const QRgb pixel = picture.pixel(int(page.left() + page.width() * p.x), y);
        if (!near(pixel, p.expected, 24))
            return ::testing::AssertionFailure() << p.where << " is " << QColor(pixel).name().toStdString() << ", not "
                                                 << p.expected.name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(SessionReplayDeckParts, TheReplayWindowShowsEachPartOnItsDeckWithItsOwnInkAndSwitchesDecksEachTime)
{
    TwoDeckLectures lectures;
    ASSERT_FALSE(lectures.merged.isEmpty());
    FolderStorage storage;
    storage.folder = lectures.dir.path();
    SessionReplayWindow window(
        storage, std::nullopt, nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    window.show();
    SessionReplayView& view = window.view();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.library().isLoading(); }));
    ReplayCanvas* canvas = view.canvas();

    const QUrl merged = QUrl::fromLocalFile(lectures.merged);
    const QUrl first = QUrl::fromLocalFile(lectures.first);
    const QUrl second = QUrl::fromLocalFile(lectures.second);
    // Back and forth within the merged session and between it and its sources, each step
    // checked on the stage's pixels.
    const struct {
        QUrl session;
        double at;
        Look look;
    } steps[] = {
        { merged, 0.5, mergedMoments[0].look },
        { merged, 2.5, mergedMoments[2].look },
        { merged, 1.5, mergedMoments[1].look },
        { merged, 3.5, mergedMoments[3].look },
        { second, 0.5, { blue, blue, inkColour } },
        { merged, 0.5, mergedMoments[0].look },
        { first, 1.5, { green, green, green } },
        { merged, 2.5, mergedMoments[2].look },
        { merged, 0.5, mergedMoments[0].look },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.session.fileName().toStdString() + " at " + std::to_string(step.at));
        if (view.model().sessionURL() != step.session) {
            view.openExternalURL(step.session);
            ASSERT_TRUE(QuorlinTest::waitUntil(
                [&] { return !view.model().isLoading() && view.model().sessionURL() == step.session; }));
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.model().isDeckLoading(); }));
        view.model().seek(step.at);
        QRectF page;
        ::testing::AssertionResult seen = ::testing::AssertionFailure() << "nothing painted";
        QuorlinTest::waitUntil([&] {
            page = view.model().slideContentRect(
                int(view.model().currentDrawingSnapshot().slideIndex), QRectF(canvas->rect()));
            seen = looksLike(canvas->grab().toImage(), page, step.look);
            return bool(seen);
        });
        EXPECT_TRUE(seen);
    }
}

TEST(SessionReplayDeckParts, TheFilmOfAMergedSessionShowsEachPartOnItsDeck)
{
    TwoDeckLectures lectures;
    ASSERT_FALSE(lectures.merged.isEmpty());
    std::shared_ptr<SessionVideoExportModelProviding> model;
    ExportFixtures::loadReplayModel(lectures.merged, [&](std::shared_ptr<SessionVideoExportModelProviding> ready) { model = ready; });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model != nullptr; }));

    const QString film = lectures.path("merged.mp4");
    const ExportRun run = runExport(*model, film, { 320, 180, 10, 1'000'000 });
    ASSERT_FALSE(run.error) << run.error->description().toStdString();
    const QJsonObject probed = probe(film);
    ASSERT_EQ(streams(probed, QStringLiteral("video")).size(), 1);
    EXPECT_EQ(streams(probed, QStringLiteral("video")).first().value(QStringLiteral("nb_read_frames")).toString(),
        QStringLiteral("40"));
    for (const auto& m : mergedMoments) {
        SCOPED_TRACE(m.at);
        const QImage frame = frameAt(film, m.at);
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(looksLike(frame, QRectF(frame.rect()), m.look));
    }
}

TEST(SessionReplayDeckParts, ABookFilmOfAMergedSessionAndAnotherShowsEveryPartOnItsDeck)
{
    TwoDeckLectures lectures;
    ASSERT_FALSE(lectures.merged.isEmpty());
    SessionBookFilmExport::Hooks hooks;
    hooks.loadModel = ExportFixtures::loadReplayModel;
    SessionBookFilmExport run(hooks);
    std::optional<std::optional<QString>> outcome;
    QEventLoop loop;
    const QString film = lectures.path("book.mp4");
    run.start(
        { lectures.merged, lectures.first }, film, { 320, 180, 10, 1'000'000 }, [&](std::optional<QString> error) {
            outcome = error;
            loop.quit();
        });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!outcome)
        loop.exec();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->has_value()) << outcome->value_or(QString()).toStdString();

    EXPECT_EQ(streams(probe(film), QStringLiteral("video")).first().value(QStringLiteral("nb_read_frames")).toString(),
        QStringLiteral("60"));
    QList<std::pair<double, Look>> frames;
    for (const auto& m : mergedMoments)
        frames.append({ m.at, m.look });
    frames.append({ 4.5, { red, inkColour, red } }); // the first lecture again, on its deck with its ink
    frames.append({ 5.5, { green, green, green } });
    for (const auto& [at, look] : frames) {
        SCOPED_TRACE(at);
        const QImage frame = frameAt(film, at);
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(looksLike(frame, QRectF(frame.rect()), look));
    }
}

TEST(SessionReplayDeckParts, TheDeckLoadEndsOnceEveryDeckHasOpenedAndAMissingLaterDeckShowsAsMissing)
{
    TwoDeckLectures lectures;
    ASSERT_FALSE(lectures.merged.isEmpty());
    const qint64 second = SessionDeckParts::pagesPerPart;
    for (const bool secondDeckThere : { true, false }) {
        SCOPED_TRACE(secondDeckThere ? "both decks" : "second deck moved away");
        if (!secondDeckThere) {
            ASSERT_TRUE(QFile::remove(lectures.path("second.pdf")));
        }
        SessionReplayModel model(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
        QSignalSpy ended(&model, &SessionReplayModel::deckLoadEnded);
        model.load(QUrl::fromLocalFile(lectures.merged));
        ASSERT_TRUE(model.isDeckLoading());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !model.isDeckLoading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(ended.count(), 1) << "the deck load ends once, after the last deck";
        ASSERT_TRUE(model.deckForPage(0));
        EXPECT_EQ(model.deckForPage(1), model.deckForPage(0));
        EXPECT_EQ(model.deckPageIndex(second + 1), 1);
        EXPECT_EQ(model.compose(2.5).slideIndex, second) << "the second lecture's first page";
        if (secondDeckThere) {
            ASSERT_TRUE(model.deckForPage(second));
            EXPECT_NE(model.deckForPage(second), model.deckForPage(0));
            EXPECT_EQ(model.deckForPage(second)->pageCount(), 2);
            EXPECT_EQ(model.decks().size(), 2);
        } else {
            EXPECT_FALSE(model.deckForPage(second)) << "its pages are shown as missing";
            EXPECT_FALSE(model.slideImage(int(second), QSizeF(64, 36)));
            EXPECT_FALSE(model.isSlideImagePending(int(second)));
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return model.slideImage(0, QSizeF(64, 36)).has_value(); }));
        }
    }
}

namespace {

// The replay window on a folder, showing one session once every deck of it has finished opening.
struct ReplayWindowOn {
    FolderStorage storage;
    std::unique_ptr<SessionReplayWindow> window;

    explicit ReplayWindowOn(const QString& folder)
    {
        storage.folder = folder;
        window = std::make_unique<SessionReplayWindow>(
            storage, std::nullopt, nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
        window->show();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !view().library().isLoading(); }));
    }
    SessionReplayView& view() const { return window->view(); }
    ::testing::AssertionResult open(const QString& path) const
    {
        const QUrl url = QUrl::fromLocalFile(path);
        view().openExternalURL(url);
        if (!QuorlinTest::waitUntil([&] {
                return !view().model().isLoading() && view().model().sessionURL() == url
                    && !view().model().isDeckLoading();
            }))
            return ::testing::AssertionFailure() << "the session did not open";
        return ::testing::AssertionSuccess();
    }
    // Waits until the canvas shows `look` at the model's time.
    ::testing::AssertionResult shows(const Look& look) const
    {
        ::testing::AssertionResult seen = ::testing::AssertionFailure() << "nothing painted";
        QuorlinTest::waitUntil([&] {
            const QRectF page = view().model().slideContentRect(
                int(view().model().currentDrawingSnapshot().slideIndex), QRectF(view().canvas()->rect()));
            seen = looksLike(view().canvas()->grab().toImage(), page, look);
            return bool(seen);
        });
        return seen;
    }
    ReplayPageActivityRow* pageRow() const { return view().pageActivityRow(); }
    QToolButton* relocateButton() const
    {
        return view().toolbar()->findChild<QToolButton*>(QStringLiteral("replayRelocateDeck"));
    }
};

void leftClick(QWidget* widget, const QPointF& at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(widget, &release);
}

void leftClick(QWidget* widget)
{
    leftClick(widget, QRectF(widget->rect()).center());
}

} // namespace

TEST(SessionReplayDeckParts, PageBarsMarkersAndPageJumpsTellEachDecksPagesApart)
{
    TwoDeckLectures lectures;
    ASSERT_FALSE(lectures.merged.isEmpty());
    ReplayWindowOn replay(lectures.dir.path());
    ASSERT_TRUE(replay.open(lectures.merged));
    SessionReplayModel& model = replay.view().model();
    const qint64 second = SessionDeckParts::pagesPerPart;

    // Both lectures show their pages 1 and 2 for a second each and ink their first page once:
    // four pages, not two pages shown twice as long.
    const QList<SessionReplayPageActivityBar> bars = model.pageActivityBars();
    const struct {
        qint64 pageIndex, deckPart, deckPage, drawings;
        const char* label;
        const char* deckName;
        double firstShown;
        Look look;
    } pages[] = {
        // A jump lands where the page comes on, before its lecture inks it.
        { 0, 0, 0, 1, "1·1", "first.pdf", 0.0, { red, red, red } },
        { 1, 0, 1, 0, "1·2", "first.pdf", 1.0, { green, green, green } },
        { second, 1, 0, 1, "2·1", "second.pdf", 2.0, { blue, blue, blue } },
        { second + 1, 1, 1, 0, "2·2", "second.pdf", 3.0, { yellow, yellow, yellow } },
    };
    ASSERT_EQ(bars.size(), std::size(pages));
    ReplayPageActivityRow* row = replay.pageRow();
    ASSERT_EQ(row->barCount(), qsizetype(std::size(pages)));
    for (size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(pages[i].label);
        const SessionReplayPageActivityBar& bar = bars[qsizetype(i)];
        EXPECT_EQ(bar.pageIndex, pages[i].pageIndex);
        EXPECT_EQ(bar.deckPart, pages[i].deckPart);
        EXPECT_EQ(bar.deckPage, pages[i].deckPage);
        EXPECT_EQ(bar.drawings, pages[i].drawings);
        EXPECT_NEAR(bar.dwellSeconds, 1.0, 1e-9);
        EXPECT_NEAR(bar.widthFraction, 0.25, 1e-9);
        EXPECT_EQ(row->barLabel(qsizetype(i)), QString::fromUtf8(pages[i].label));
        EXPECT_TRUE(row->barToolTip(qsizetype(i)).startsWith(QString::fromUtf8(pages[i].deckName)))
            << row->barToolTip(qsizetype(i)).toStdString();
        EXPECT_EQ(model.firstShownTime(pages[i].pageIndex), pages[i].firstShown);
    }

    // The second lecture begins with a marked slide change, its page changes are marked at its times.
    QList<double> slideMarks;
    for (const SessionTimelineMarker& marker : model.timelineMarkers()) {
        if (marker.kind == SessionTimelineMarker::Kind::slideChanged && !slideMarks.contains(marker.elapsedSeconds))
            slideMarks.append(marker.elapsedSeconds);
    }
    EXPECT_EQ(slideMarks, QList<double>({ 0.0, 1.0, 2.0, 3.0, 4.0 }));

    // A click on a bar goes to that deck's page, back and forth, each time seen on the stage.
    for (const size_t i : { 3, 1, 2, 0, 3, 2 }) {
        SCOPED_TRACE(pages[i].label);
        leftClick(row, row->barRect(qsizetype(i)).center());
        EXPECT_DOUBLE_EQ(model.currentTime(), pages[i].firstShown);
        EXPECT_TRUE(replay.shows(pages[i].look));
    }

    // A session of one deck keeps its own page numbers.
    ASSERT_TRUE(replay.open(lectures.second));
    QStringList labels;
    for (const SessionReplayPageActivityBar& bar : model.pageActivityBars())
        labels.append(bar.label());
    EXPECT_EQ(labels, QStringList({ "1", "2" }));
    EXPECT_EQ(model.firstShownTime(1), 1.0);
}

TEST(SessionReplayDeckParts, EachMissingDeckIsAskedForByNameAndRelocatedWithoutTouchingTheSession)
{
    const struct {
        const char* name;
        bool firstMoved, secondMoved;
        QStringList asked; // the decks named by the prompts, in order
    } cases[] = {
        { "second deck moved", false, true, { "second.pdf" } },
        { "first deck moved", true, false, { "first.pdf" } },
        { "both decks moved", true, true, { "first.pdf", "second.pdf" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoDeckLectures lectures;
        ASSERT_FALSE(lectures.merged.isEmpty());
        ASSERT_TRUE(QDir(lectures.dir.path()).mkpath("moved"));
        for (const auto& [moved, deck] : { std::pair { c.firstMoved, "first.pdf" }, { c.secondMoved, "second.pdf" } }) {
            if (moved) {
                ASSERT_TRUE(QFile::rename(lectures.path(deck), lectures.path(QStringLiteral("moved/") + deck)));
            }
        }
        QFile stored(lectures.merged);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray before = stored.readAll();
        stored.close();

        ReplayWindowOn replay(lectures.dir.path());
        ASSERT_TRUE(replay.open(lectures.merged));
        SessionReplayModel& model = replay.view().model();
        EXPECT_TRUE(model.deckMissing());
        EXPECT_EQ(model.missingDecks().size(), c.asked.size());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.relocateButton()->isVisible(); }));

        QStringList asked;
        // A file that is no deck first: the deck stays missing and is asked for again.
        ASSERT_TRUE(DeckFixtures::writeFile(lectures.path("moved/broken.pdf"), "not a deck"));
        QString answer = lectures.path("moved/broken.pdf");
        QuorlinModalRouter::setRunPanel([&](QFileDialog& panel) {
            const QString title = panel.windowTitle();
            for (const char* deck : { "first.pdf", "second.pdf" }) {
                if (title.contains(QString::fromUtf8(deck)))
                    asked.append(QString::fromUtf8(deck));
            }
            panel.selectFile(answer);
            return int(QDialog::Accepted);
        });
        leftClick(replay.relocateButton());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !model.isDeckLoading(); }));
        EXPECT_TRUE(model.deckMissing());
        EXPECT_EQ(model.missingDecks().size(), c.asked.size());
        asked.clear();

        for (qsizetype i = 0; i < c.asked.size(); ++i) {
            answer = lectures.path(QStringLiteral("moved/") + c.asked[i]);
            ASSERT_TRUE(replay.relocateButton()->isVisible());
            leftClick(replay.relocateButton());
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !model.isDeckLoading(); }));
        }
        QuorlinModalRouter::setRunPanel({});
        // Each prompt named the deck it asked for, one missing deck after the other.
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(model.deckMissing());
        EXPECT_TRUE(model.missingDecks().isEmpty());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !replay.relocateButton()->isVisible(); }));
        for (const auto& m : mergedMoments) {
            SCOPED_TRACE(m.at);
            model.seek(m.at);
            EXPECT_TRUE(replay.shows(m.look));
        }

        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), before) << "relocation is not stored";
        stored.close();
        ASSERT_TRUE(replay.open(lectures.second));
        ASSERT_TRUE(replay.open(lectures.merged));
        EXPECT_EQ(model.missingDecks().size(), c.asked.size()) << "the next load tries the stored paths again";
    }
}
