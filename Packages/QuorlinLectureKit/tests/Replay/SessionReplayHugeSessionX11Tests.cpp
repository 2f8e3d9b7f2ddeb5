// The replay window with a session of 200,000 strokes (ten times a long lecture's heaviest ink),
// driven through the X server as a teacher does: while it opens, then clicks on the time bar and
// on Play, playing, and clicks again while it plays. Each click reaches its place and the stage
// shows the page of that moment; the window answers throughout. (The speed goals are the replay
// benchmark's, ReplayLargeSessionBench.)
#include <QuorlinLectureKit/Replay/ReplayCanvas.h>
#include <QuorlinLectureKit/Replay/ReplayTimelineControls.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "LectureEventsFixture.h"
#include "Replay/ReplayFolderStorage.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr qsizetype strokes = 200'000;
constexpr double sessionSeconds = 600;
const QColor firstPage(0, 190, 0);
const QColor secondPage(0, 0, 210);

// Where on the seek slider's groove `seconds` lies, on the screen.
QPoint onSlider(QSlider* slider, double seconds)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int x = groove.x() + handle.width() / 2
        + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), int(std::lround(seconds * 1000)),
            groove.width() - handle.width());
    return slider->mapToGlobal(QPoint(x, slider->height() / 2));
}

bool clickAt(const QPoint& global)
{
    return X11Test::movePointerTo(global.x(), global.y()) && X11Test::clickButton(1);
}

// The colour in the middle of the slide on the stage (the strokes keep to its left fifth).
QColor stageColour(ReplayCanvas* canvas, SessionReplayModel& model)
{
    const QRectF slide = model.slideContentRect(0, QRectF(canvas->rect()));
    return canvas->grab().toImage().pixelColor(slide.center().toPoint());
}

bool showsColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30
        && std::abs(a.blue() - b.blue()) < 30;
}

} // namespace

TEST(SessionReplayHugeSessionX11, EachClickReachesItsPlaceWhileAHugeSessionOpensAndPlays)
{
    QUORLIN_REQUIRE_X11();
    X11Test::releaseHeldInput();
    QTemporaryDir dir;
    FolderStorage storage;
    storage.folder = dir.path();
    const QString deck = dir.filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(
        deck, DeckFixtures::pdf({ { QSizeF(800, 450), 0, firstPage, {} }, { QSizeF(800, 450), 0, secondPage, {} } })));
    const QString json = dir.filePath(QStringLiteral("huge.json"));
    const QByteArray deckMember = "\"sourceURL\":"
        + QJsonDocument(QJsonArray { deck }).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ",";
    ASSERT_TRUE(LectureEventsFixture::write(json, LectureEventsFixture::twoPages(strokes, sessionSeconds), deckMember));

    SessionReplayWindow window(storage, std::nullopt, nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
    window.show();
    SessionReplayView& view = window.view();
    SessionReplayModel& model = view.model();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isVisible() && !view.library().isLoading(); }));
    view.openExternalURL(QUrl::fromLocalFile(json));
    // Read and indexed on a worker: a long while in a sanitized build on a busy machine.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.session() && model.deckLoaded(); }, 600000))
        << "the session did not open";
    ASSERT_EQ(model.session()->events.size(), strokes + 1);

    ReplayTimelineControls* timeline = view.timelineControls();
    ReplayCanvas* canvas = view.canvas();
    const struct {
        double seconds;
        QColor page;
    } seeks[] = { { 540, secondPage }, { 120, firstPage }, { 285, firstPage }, { 315, secondPage } };
    for (const auto& seek : seeks) {
        SCOPED_TRACE(seek.seconds);
        ASSERT_TRUE(clickAt(onSlider(timeline->slider(), seek.seconds)));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return std::abs(model.currentTime() - seek.seconds) < 2; }))
            << "the clock stands at " << model.currentTime();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return showsColour(stageColour(canvas, model), seek.page); }))
            << "the stage shows " << qPrintable(stageColour(canvas, model).name());
        // The page's strokes (a hundred thousand before the page turns) are all drawn in the end.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            canvas->repaint();
            return canvas->frame().isComplete();
        }));
    }

    // Played from just before the page turns: the clock runs and the stage turns with it. (Each
    // click lands off the knob: a click on it takes the knob instead.)
    ASSERT_TRUE(clickAt(onSlider(timeline->slider(), 294)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return std::abs(model.currentTime() - 294) < 2; }));
    ASSERT_TRUE(clickAt(timeline->playButton()->mapToGlobal(timeline->playButton()->rect().center())));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.isPlaying(); }));
    const double started = model.currentTime();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return model.currentTime() > started + 3; }))
        << "the clock stands at " << model.currentTime();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return showsColour(stageColour(canvas, model), secondPage); }));
    // A click on the bar while it plays moves it there, and it plays on from there.
    ASSERT_TRUE(clickAt(onSlider(timeline->slider(), 60)));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return model.currentTime() < 100; }))
        << "the clock stands at " << model.currentTime();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return showsColour(stageColour(canvas, model), firstPage); }));
    EXPECT_TRUE(model.isPlaying());
    const double moved = model.currentTime();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return model.currentTime() > moved + 1; }));
    ASSERT_TRUE(clickAt(timeline->playButton()->mapToGlobal(timeline->playButton()->rect().center())));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !model.isPlaying(); }));
    X11Test::releaseHeldInput();
}
