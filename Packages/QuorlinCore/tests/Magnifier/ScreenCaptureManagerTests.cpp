#include <QuorlinCore/Magnifier/ScreenCaptureManager.h>
#include <QuorlinPlatform/Capture/FakeDisplayFrameSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>

namespace {

struct CaptureHarness {
    CaptureHarness()
    {
        auto owned = std::make_unique<FakeDisplayFrameSource>();
        fake = owned.get();
        manager = std::make_unique<ScreenCaptureManager>(QGuiApplication::primaryScreen(), std::move(owned));
        manager->onFrame = [this](const QImage& image, const QRect&) { frames.append(image); };
        manager->onError = [this](const QString& message) { errors.append(message); };
    }
    FakeDisplayFrameSource* fake;
    std::unique_ptr<ScreenCaptureManager> manager;
    QList<QImage> frames;
    QStringList errors;
};

} // namespace

TEST(ScreenCaptureManager, PreferredCaptureSizeKeepsTheLongSideWithin2560)
{
    const struct {
        QSizeF display;
        QSize expected;
    } cases[] = {
        { QSizeF(3008, 1692), QSize(2560, 1440) },
        { QSizeF(1512, 982), QSize(1512, 982) },
        { QSizeF(1920, 1080), QSize(1920, 1080) },
        { QSizeF(5120, 2880), QSize(2560, 1440) },
        { QSizeF(1080, 3840), QSize(720, 2560) },
        { QSizeF(6000, 1), QSize(2560, 1) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenCaptureManager::preferredCaptureSize(c.display), c.expected) << c.display.width();
}

TEST(ScreenCaptureManager, StreamsItsDisplayAtThePreferredSize)
{
    CaptureHarness h;
    h.manager->start();
    ASSERT_TRUE(h.manager->isRunning());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const DisplayFrameSource::StreamConfiguration& configuration = h.fake->lastConfiguration;
    EXPECT_EQ(configuration.sourceRect, ScreenCaptureManager::captureRect(screen));
    EXPECT_EQ(configuration.outputSize, ScreenCaptureManager::preferredCaptureSize(screen->geometry().size()));
    EXPECT_EQ(configuration.maximumFramesPerSecond, 30);
    EXPECT_EQ(configuration.queueDepth, 2);
    EXPECT_TRUE(configuration.filter.leaveOutOwnWindows);

    // A start while running does nothing; frames reach onFrame.
    h.manager->start();
    EXPECT_EQ(h.fake->startCount, 1);
    h.fake->deliverFrame(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_EQ(h.frames.size(), 1);
}

TEST(ScreenCaptureManager, StartFailuresReachOnErrorWithTheirTexts)
{
    using Kind = DisplayFrameSource::Error::Kind;
    struct Case {
        bool access;
        std::optional<DisplayFrameSource::Error> error;
        QString text;
        int starts;
    };
    const Case cases[] = {
        { false, std::nullopt,
            QStringLiteral("Screen Recording permission required.\nSet it up first from the Quorlin panel."), 0 },
        { true, DisplayFrameSource::Error { Kind::failed, QStringLiteral("cannot connect to the X display") },
            QStringLiteral("Capture failed to start: cannot connect to the X display"), 1 },
        { true, DisplayFrameSource::Error { Kind::noDisplay, QStringLiteral("outside") },
            QStringLiteral("디스플레이를 찾을 수 없습니다"), 1 },
        { true, DisplayFrameSource::Error { Kind::accessDenied, QString() },
            QStringLiteral("Screen Recording permission required.\nAllow Quorlin to record the screen in your "
                           "desktop's privacy settings."),
            1 },
    };
    for (const Case& c : cases) {
        CaptureHarness h;
        h.fake->captureAccess = c.access;
        h.fake->startError = c.error;
        h.manager->start();
        EXPECT_FALSE(h.manager->isRunning()) << c.text.toStdString();
        EXPECT_TRUE(h.manager->wantsToRun()) << c.text.toStdString();
        EXPECT_EQ(h.fake->startCount, c.starts) << c.text.toStdString();
        EXPECT_EQ(h.errors, QStringList { c.text });
    }
}

TEST(ScreenCaptureManager, AStreamThatStopsReportsUntilInvalidated)
{
    CaptureHarness h;
    h.manager->start();
    h.fake->failStream(QStringLiteral("the connection to the X server was lost"));
    EXPECT_FALSE(h.manager->isRunning());
    EXPECT_EQ(h.errors, QStringList { QStringLiteral("Stream stopped: the connection to the X server was lost") });

    // The next start builds a new stream.
    h.manager->start();
    EXPECT_TRUE(h.manager->isRunning());
    EXPECT_EQ(h.fake->startCount, 2);

    h.manager->invalidate();
    EXPECT_FALSE(h.manager->isRunning());
    EXPECT_FALSE(h.fake->isStreaming());
    EXPECT_FALSE(h.manager->onFrame);
    EXPECT_FALSE(h.manager->onError);
    h.manager->start();
    EXPECT_EQ(h.fake->startCount, 2);
    EXPECT_FALSE(h.manager->wantsToRun());
}

// The stream follows the loupe's part of the display: every part the loupe shows lies inside the
// streamed rectangle with room to spare, and a pointer gliding a few pixels a frame moves the
// stream only every few frames (each move costs a new picture of the screen), going ahead of it,
// while a jump moves it at once. The same with a source whose pictures leave our windows out (its stream takes a
// wider part) and with one that shows the screen as it is.
TEST(ScreenCaptureManager, TheStreamFollowsTheLoupeInStepsThatKeepItsPartInside)
{
    for (const bool leavesOut : { true, false }) {
        SCOPED_TRACE(leavesOut ? "our windows left out" : "the screen as it is");
        CaptureHarness h;
        h.fake->leavesOutOwnWindows = leavesOut;
        const QRect display = ScreenCaptureManager::captureRect(QGuiApplication::primaryScreen());
        ASSERT_EQ(ScreenCaptureManager::preferredCaptureSize(display.size()), display.size())
            << "frame pixels are display pixels on this screen";
        ASSERT_GE(display.width(), 800);
        ASSERT_GE(display.height(), 600);
        const QSize side(114, 114);
        h.manager->setRegionOfInterest(QRect(QPoint(100, 120), side));
        h.manager->start();
        ASSERT_TRUE(h.manager->isRunning());
        const int margin = leavesOut ? ScreenCaptureManager::wideRegionMargin : ScreenCaptureManager::regionMargin;
        EXPECT_EQ(h.fake->lastConfiguration.sourceRect.size(), side + QSize(2 * margin, 2 * margin));
        const int slack = ScreenCaptureManager::regionSlack;
        const auto holds = [&](const QRect& area) {
            return h.fake->lastConfiguration.sourceRect.contains(
                area.translated(display.topLeft()).adjusted(-slack, -slack, slack, slack));
        };

        // Each glide goes further than the widest margin.
        const struct {
            const char* what;
            QPoint step;
            int steps;
        } glides[] = {
            { "right", QPoint(6, 0), 60 },
            { "down and left", QPoint(-4, 5), 50 },
            { "up", QPoint(0, -7), 40 },
        };
        QPoint at(100, 120);
        for (const auto& glide : glides) {
            const int movesBefore = h.fake->regionMoves;
            for (int i = 0; i < glide.steps; ++i) {
                at += glide.step;
                const QRect area(at, side);
                h.manager->setRegionOfInterest(area);
                EXPECT_TRUE(holds(area)) << glide.what << " step " << i;
            }
            // The stream goes ahead of the loupe: a glide moves it once per twice the room the
            // margin leaves beyond the slack, and once more where it turned.
            const int moves = h.fake->regionMoves - movesBefore;
            const int travel = glide.steps * std::max(std::abs(glide.step.x()), std::abs(glide.step.y()));
            EXPECT_GT(moves, 0) << glide.what;
            EXPECT_LE(moves, travel / (2 * (margin - slack)) + 1) << glide.what;
        }

        // A jump across the display: the stream is there at once.
        const int movesBefore = h.fake->regionMoves;
        const QRect far(QPoint(display.width() - side.width() - 60, display.height() - side.height() - 60), side);
        h.manager->setRegionOfInterest(far);
        EXPECT_EQ(h.fake->regionMoves, movesBefore + 1);
        EXPECT_TRUE(holds(far));
    }
}
