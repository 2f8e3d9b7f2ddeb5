// The built application replaying a session of 200,000 strokes (ten times a long lecture's
// heaviest ink) handed to it as a file, used from the outside as a teacher does: the quit that the
// session's end sends (SIGTERM) ends it cleanly while the session is still being read, and while
// it plays; meanwhile each click on the time bar reaches its place (the stage shows that moment's
// page), Play runs the clock and the tray's menu opens. (The speed goals are the replay
// benchmark's, ReplayLargeSessionBench.)
#include "DesktopProbe.h"
#include "X11TestInput.h"

#include "DeckFixtures.h"
#include "LectureEventsFixture.h"

#include <ScratchFilesystem.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr qsizetype strokes = 200'000;
// The page turns half-way, a minute in.
constexpr double sessionSeconds = 120;
const QColor firstPage(0, 190, 0);
const QColor secondPage(0, 0, 210);
// Reading and indexing the file in a sanitized build on a busy machine takes minutes.
constexpr int openingCeilingMs = 600000;

// A deck of a green and a blue page, and the session's file naming it.
struct HugeSession {
    QTemporaryDir dir;
    QString json;
    bool written = false;

    HugeSession()
    {
        const QString deck = dir.filePath(QStringLiteral("deck.pdf"));
        json = dir.filePath(QStringLiteral("huge.json"));
        const QByteArray deckMember = "\"sourceURL\":"
            + QJsonDocument(QJsonArray { deck }).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ",";
        written = DeckFixtures::writeFile(deck,
                      DeckFixtures::pdf(
                          { { QSizeF(800, 450), 0, firstPage, {} }, { QSizeF(800, 450), 0, secondPage, {} } }))
            && LectureEventsFixture::write(json, LectureEventsFixture::twoPages(strokes, sessionSeconds), deckMember);
    }
};

// The replay window's places as the screen shows them: the time bar is the longest light grey
// line in the window's lowest part, Play the first light shape on its row left of it; the stage's
// middle lies in the slide, right of the session list (the strokes keep to the slide's left
// fifth).
struct ReplayWindowPlaces {
    QRect window;
    int barY = 0;
    int barFrom = 0;
    int barTo = 0;
    QPoint playButton;

    bool found() const { return barTo - barFrom > 100 && !playButton.isNull(); }
    QPoint play() const { return playButton; }
    // A point of the time bar a fraction of the way along (give or take its knob's half width).
    QPoint bar(double fraction) const { return QPoint(barFrom + int((barTo - barFrom) * fraction), barY); }
    QPoint stageMiddle() const
    {
        return QPoint((window.left() + 221 + window.right()) / 2, window.top() + window.height() * 2 / 5);
    }

    static ReplayWindowPlaces of(const QRect& window, const QImage& screen)
    {
        ReplayWindowPlaces places;
        places.window = window;
        const auto grey = [&](int x, int y) {
            const QColor c = screen.pixelColor(x, y);
            return c.red() > 130 && std::abs(c.red() - c.green()) < 12 && std::abs(c.red() - c.blue()) < 12;
        };
        // Right of the session list, inside the window: a run that reaches the area's edge is
        // something else (the desktop's ground under the window).
        const QRect area = window.adjusted(230, window.height() - 160, -10, 20).intersected(screen.rect());
        int longest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right();) {
                int end = x;
                while (end <= area.right() && grey(end, y))
                    ++end;
                if (end - x > longest && x > area.left() && end <= area.right()) {
                    longest = end - x;
                    places.barY = y;
                    places.barFrom = x;
                    places.barTo = end - 1;
                }
                x = end + 1;
            }
        }
        // Play: the first light pixels on the bar's row, from the session list's edge on.
        const auto light = [&](int x, int y) { return QColor(screen.pixel(x, y)).lightness() > 180; };
        for (int x = window.left() + 222; x < places.barFrom - 60 && places.playButton.isNull(); ++x) {
            for (int dy = -4; dy <= 4; ++dy) {
                if (light(x, places.barY + dy)) {
                    places.playButton = QPoint(x + 4, places.barY);
                    break;
                }
            }
        }
        return places;
    }
};

std::optional<QRect> replayWindow(const DesktopProbe& probe, qint64 pid)
{
    for (const QString& window : probe.appWindows(pid)) {
        if (probe.windowName(window).value_or(QString()).contains(QLatin1String("Session Replay")))
            return probe.windowRect(window);
    }
    return std::nullopt;
}

// The screen kept beside the test program for a failed check's message: where it went.
std::string replayScreenKept(const DesktopProbe& probe, const QString& name)
{
    QTemporaryDir folder;
    const QImage screen = probe.screenshot(folder);
    const QString path = QStringLiteral(QUORLIN_BINARY_DIR "/X11HugeSessionReplay-%1.png").arg(name);
    return !screen.isNull() && screen.save(path, "PNG") ? path.toStdString() : std::string("no picture of the screen");
}

bool stageShows(const ReplayWindowPlaces& places, const QColor& colour)
{
    return X11Test::colourNear(X11Test::screenPixel(places.stageMiddle()), colour, 40);
}

// Sends the quit the session's end sends and expects the normal quit path to its end.
void endWithTerm(RunningApp& app)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
    ASSERT_TRUE(app.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(app.log().right(3000));
    QCoreApplication::processEvents();
    const QString log = app.log() + QString::fromUtf8(app.process().readAllStandardError());
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << qPrintable(log.right(3000));
    EXPECT_EQ(app.process().exitCode(), 0);
    EXPECT_TRUE(log.contains(QLatin1String("Quorlin: quit requested signal=TERM"))) << qPrintable(log.right(3000));
    EXPECT_TRUE(log.contains(QLatin1String("Quorlin: terminated"))) << qPrintable(log.right(3000));
    EXPECT_FALSE(log.contains(QLatin1String("the exit is held up"))) << "a worker held the exit up";
}

} // namespace

TEST(X11HugeSessionReplay, TheQuitEndsQuorlinWhileAHugeSessionIsBeingRead)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const HugeSession session;
    ASSERT_TRUE(session.written);
    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp app(home.environment(), { session.json });
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replayWindow(probe, app.processId()).has_value(); }))
        << qPrintable(app.log().right(3000));
    std::printf("[ quit     ] asked while the session was %s\n",
        app.log().contains(QLatin1String("SessionReplayModel.load done")) ? "shown (it opened fast)" : "being read");
    endWithTerm(app);
}

TEST(X11HugeSessionReplay, EachClickAnswersAndTheQuitEndsQuorlinWhileAHugeSessionPlays)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    X11Test::releaseHeldInput();
    const HugeSession session;
    ASSERT_TRUE(session.written);
    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp app(home.environment(), { session.json });
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] {
            return app.log().contains(QLatin1String("SessionReplayModel.load done"))
                && app.log().contains(QLatin1String("SlideDeckLoader.load success"));
        },
        openingCeilingMs))
        << qPrintable(app.log().right(3000));
    std::optional<QRect> window;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (window = replayWindow(probe, app.processId())).has_value(); }));
    ReplayWindowPlaces places;
    places.window = *window;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        QTemporaryDir folder;
        places = ReplayWindowPlaces::of(*window, probe.screenshot(folder));
        return places.found() && stageShows(places, firstPage);
    })) << "the session opens on its first page, its time bar and Play shown (the bar found at " << places.barFrom
        << "…" << places.barTo << ", " << places.barY << ", Play at " << places.playButton.x() << ","
        << places.playButton.y() << ", the stage shows "
        << qPrintable(QColor(X11Test::screenPixel(places.stageMiddle())).name()) << "); the screen: "
        << replayScreenKept(probe, QStringLiteral("opened"));

    // Clicks on the time bar, each seen on the stage.
    const struct {
        double fraction;
        QColor page;
    } seeks[] = { { 0.85, secondPage }, { 0.2, firstPage }, { 0.75, secondPage }, { 0.4, firstPage } };
    for (const auto& seek : seeks) {
        SCOPED_TRACE(seek.fraction);
        ASSERT_TRUE(probe.click(places.bar(seek.fraction), 1));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return stageShows(places, seek.page); }))
            << "the stage shows " << qPrintable(QColor(X11Test::screenPixel(places.stageMiddle())).name())
            << "; the screen: " << replayScreenKept(probe, QStringLiteral("seek"));
    }

    // Play from before the page turns: the clock runs to it.
    ASSERT_TRUE(probe.click(places.play(), 1));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return stageShows(places, secondPage); }, 60000))
        << "the clock did not reach the page turn";

    // The tray's menu opens while it plays, and goes with Escape.
    std::optional<QRect> icon;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(app.processId())).has_value(); }));
    const QStringList before = probe.appWindows(app.processId());
    ASSERT_TRUE(probe.click(icon->center(), 3));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return probe.addedWindow(app.processId(), before).has_value(); }))
        << "the menu did not open";
    ASSERT_TRUE(probe.type(QStringLiteral("Escape")));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !probe.addedWindow(app.processId(), before).has_value(); }));

    endWithTerm(app);
    X11Test::releaseHeldInput();
}
