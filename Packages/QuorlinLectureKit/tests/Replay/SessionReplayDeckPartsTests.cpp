#include <QuorlinLectureKit/Export/SessionBookFilmExport.h>
#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionDeckParts.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "Export/ExportFixtures.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ExportFixtures;

namespace {

const QColor red(220, 30, 30), green(30, 200, 30), blue(30, 30, 220), yellow(230, 220, 30), ink(0, 0, 0);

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
    { 0.5, { red, ink, red } },
    { 1.5, { green, green, green } },
    { 2.5, { blue, blue, ink } }, // the first lecture's ink never reaches the second deck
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

class FolderStorage : public SessionReplayStorageProviding {
public:
    QString folder;
    QString sessionReplayStoragePath() const override { return folder; }
    std::optional<QUrl> sessionReplayStorageURL() override { return QUrl::fromLocalFile(folder); }
};

// A real replay model, answered once every deck of its session has finished loading.
void loadReplayModel(const QString& path, const SessionBookFilmExport::Hooks::ModelReady& ready)
{
    auto model = std::make_shared<SessionReplayModel>(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
    model->load(QUrl::fromLocalFile(path));
    if (!model->session()) {
        ready(nullptr);
        return;
    }
    if (!model->isDeckLoading()) {
        ready(model);
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = QObject::connect(model.get(), &SessionReplayModel::deckLoadEnded, model.get(), [model, ready, connection] {
              QObject::disconnect(*connection);
              QTimer::singleShot(0, [model, ready] { ready(model); });
          });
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
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.library().isLoading(); }, 30000));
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
        { second, 0.5, { blue, blue, ink } },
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
                [&] { return !view.model().isLoading() && view.model().sessionURL() == step.session; }, 30000));
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.model().isDeckLoading(); }, 30000));
        view.model().seek(step.at);
        QRectF page;
        ::testing::AssertionResult seen = ::testing::AssertionFailure() << "nothing painted";
        QuorlinTest::waitUntil(
            [&] {
                page = view.model().slideContentRect(
                    int(view.model().currentDrawingSnapshot().slideIndex), QRectF(canvas->rect()));
                seen = looksLike(canvas->grab().toImage(), page, step.look);
                return bool(seen);
            },
            30000);
        EXPECT_TRUE(seen);
    }
}

TEST(SessionReplayDeckParts, TheFilmOfAMergedSessionShowsEachPartOnItsDeck)
{
    TwoDeckLectures lectures;
    ASSERT_FALSE(lectures.merged.isEmpty());
    std::shared_ptr<SessionVideoExportModelProviding> model;
    loadReplayModel(lectures.merged, [&](std::shared_ptr<SessionVideoExportModelProviding> ready) { model = ready; });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model != nullptr; }, 30000));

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
    hooks.loadModel = loadReplayModel;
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
    frames.append({ 4.5, { red, ink, red } }); // the first lecture again, on its deck with its ink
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
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !model.isDeckLoading(); }, 30000));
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
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return model.slideImage(0, QSizeF(64, 36)).has_value(); }, 30000));
        }
    }
}
