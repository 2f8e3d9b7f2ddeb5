#include "DisplayFrameSourceX11Support.h"
#include "ForeignX11Window.h"

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>
#include <QuorlinPlatform/Capture/RecordingFrameSource.h>
#include <QuorlinPlatform/Capture/X11FrameComposer.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace {

enum class OwnWindowKind {
    qtOverrideRedirect, // found by Qt's connection id range
    qtManaged, // wrapped in a window-manager frame; found through its client window
    registeredForeign, // another connection's window the application registered
};

struct OwnWindowCase {
    const char* name;
    OwnWindowKind kind;
};

class DisplayFrameSourceX11 : public ::testing::TestWithParam<OwnWindowCase> { };

} // namespace

TEST_P(DisplayFrameSourceX11, FrameShowsTheWindowBeneathOurOwn)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());

    const QRect area(420, 320, 200, 160);
    ForeignX11Window fixture(area);
    ASSERT_TRUE(fixture.isValid());

    std::unique_ptr<SolidWidget> qtWindow;
    std::unique_ptr<ForeignX11Window> foreignWindow;
    switch (GetParam().kind) {
    case OwnWindowKind::qtOverrideRedirect:
        qtWindow = std::make_unique<SolidWidget>(
            Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
        qtWindow->setGeometry(area.adjusted(-20, -20, 20, 20));
        break;
    case OwnWindowKind::qtManaged:
        qtWindow = std::make_unique<SolidWidget>(Qt::Window | Qt::WindowStaysOnTopHint);
        qtWindow->setGeometry(area.adjusted(-120, -120, 120, 120));
        break;
    case OwnWindowKind::registeredForeign: {
        foreignWindow = std::make_unique<ForeignX11Window>(area.adjusted(-20, -20, 20, 20), QList<QColor>(4, ownColor));
        ASSERT_TRUE(foreignWindow->isValid());
        DisplayFrameSource::registerOwnWindow(foreignWindow->windowId());
        break;
    }
    }
    if (qtWindow) {
        qtWindow->show();
        qtWindow->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qtWindow.get(), QuorlinTest::loadedMachineCeilingMs));
    }
    fixture.lower();

    // The screen as shown: our window lies over the whole pattern.
    const QList<QPoint> centres = fixture.quadrantCentres();
    DisplayFrameSource::Filter asShown;
    asShown.leaveOutOwnWindows = false;
    QImage shown;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        shown = source.grab(area, QSize(), asShown);
        return showsEverywhere(shown, area, centres, ownColor);
    })) << "our window never covered the fixture";

    DisplayFrameSource::Error error;
    const QImage frame = source.grab(area, QSize(), DisplayFrameSource::Filter(), &error);
    ASSERT_FALSE(frame.isNull()) << error.description.toStdString();
    EXPECT_EQ(frame.size(), area.size());
    EXPECT_EQ(frame.format(), QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(colorAt(frame, area, centres[i]), ForeignX11Window::quadrantColors()[i]))
            << "quadrant " << i << " shows " << colorAt(frame, area, centres[i]).name().toStdString();

    // Kept own windows stay in the picture.
    if (foreignWindow) {
        DisplayFrameSource::Filter keep;
        keep.keptOwnWindows.insert(foreignWindow->windowId());
        EXPECT_TRUE(showsEverywhere(source.grab(area, QSize(), keep), area, centres, ownColor));
        DisplayFrameSource::unregisterOwnWindow(foreignWindow->windowId());
    }
}

INSTANTIATE_TEST_SUITE_P(OwnWindows, DisplayFrameSourceX11,
    ::testing::Values(OwnWindowCase { "QtOverrideRedirect", OwnWindowKind::qtOverrideRedirect },
        OwnWindowCase { "QtManaged", OwnWindowKind::qtManaged },
        OwnWindowCase { "RegisteredForeign", OwnWindowKind::registeredForeign }),
    [](const ::testing::TestParamInfo<OwnWindowCase>& info) { return info.param.name; });

// A window of ours that the picture keeps (a lecture tool recorded with the screen) shaped to a
// corner, mapped over one of ours that the picture leaves out (an editor): its pixmap outside the
// shape holds whatever the screen showed there when it was mapped, the editor included, and never
// shows on the screen. Beneath the editor the picture shows the window under both.
TEST(DisplayFrameSourceX11Kept, AKeptShapedWindowShowsOnlyItsShapeBeneathALeftOutOne)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    DisplayFrameSource::Filter asShown;
    asShown.leaveOutOwnWindows = false;

    const QRect area(520, 120, 200, 160);
    ForeignX11Window fixture(area);
    ASSERT_TRUE(fixture.isValid());
    const QList<QPoint> centres = fixture.quadrantCentres();

    SolidWidget leftOut(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    leftOut.setGeometry(area.adjusted(-10, -10, 10, 10));
    leftOut.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&leftOut, QuorlinTest::loadedMachineCeilingMs));
    fixture.lower();
    QImage seen;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        seen = source.grab(area, QSize(), asShown);
        return showsEverywhere(seen, area, centres, ownColor);
    })) << "our window never covered the fixture: "
        << colorAt(seen, area, centres[0]).name().toStdString();

    const QColor inkColour(0xf0, 0x20, 0x10);
    SolidWidget kept(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    kept.setColour(inkColour);
    const QRect keptRect = area.adjusted(-40, -40, 40, 40);
    kept.setGeometry(keptRect);
    kept.setMask(QRegion(0, 0, 12, 12));
    kept.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kept, QuorlinTest::loadedMachineCeilingMs));
    leftOut.raise();
    const QPoint ink = keptRect.topLeft() + QPoint(5, 5);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage corner = source.grab(QRect(ink, QSize(1, 1)), QSize(), asShown);
        return !corner.isNull() && near(corner.pixelColor(0, 0), inkColour);
    })) << "the kept window never showed its ink";

    DisplayFrameSource::Filter keep;
    keep.keptOwnWindows.insert(quint32(kept.winId()));
    DisplayFrameSource::Error error;
    const QImage frame = source.grab(area, QSize(), keep, &error);
    ASSERT_FALSE(frame.isNull()) << error.description.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(colorAt(frame, area, centres[i]), ForeignX11Window::quadrantColors()[i]))
            << "quadrant " << i << " shows " << colorAt(frame, area, centres[i]).name().toStdString();
    // The kept window's ink stays in the picture.
    const QImage corner = source.grab(QRect(ink, QSize(1, 1)), QSize(), keep, &error);
    ASSERT_FALSE(corner.isNull()) << error.description.toStdString();
    EXPECT_TRUE(near(corner.pixelColor(0, 0), inkColour)) << corner.pixelColor(0, 0).name().toStdString();

    // Kept as a lesson tool instead, by its kind rather than its number: a picture whose filter
    // keeps the lesson tools shows it from the moment it is one (a filter made before included),
    // and leaves it out again once it is no more.
    DisplayFrameSource::Filter lessonTools;
    lessonTools.keepsLessonToolWindows = true;
    const auto inkShown = [&] {
        const QImage pixel = source.grab(QRect(ink, QSize(1, 1)), QSize(), lessonTools, &error);
        EXPECT_FALSE(pixel.isNull()) << error.description.toStdString();
        return !pixel.isNull() && near(pixel.pixelColor(0, 0), inkColour);
    };
    EXPECT_FALSE(inkShown()) << "not a lesson tool yet";
    DisplayFrameSource::registerLessonToolWindow(quint32(kept.winId()));
    // Also when the case stops early: the registry lives as long as the process.
    const auto forget = qScopeGuard([&] { DisplayFrameSource::unregisterLessonToolWindow(quint32(kept.winId())); });
    EXPECT_TRUE(inkShown()) << "registered as a lesson tool";

    // A loupe's picture shows our windows as the user sees them, except while a recording runs
    // that keeps the lesson tools alone of ours: then it leaves out what the video leaves out
    // (the loupe, itself in the video, would bring the editor into it), and keeps the lesson
    // tool; after the recording it shows the editor again.
    DisplayFrameSource::Filter loupe;
    loupe.onlyPointerWindowsLeftOut = true;
    const auto loupeSees = [&](const QPoint& at) {
        const QImage pixel = source.grab(QRect(at, QSize(1, 1)), QSize(), loupe, &error);
        EXPECT_FALSE(pixel.isNull()) << error.description.toStdString();
        return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
    };
    EXPECT_TRUE(near(loupeSees(centres[0]), ownColor)) << "before the recording";
    const std::unique_ptr<RecordingFrameSource> recording = RecordingFrameSource::create();
    RecordingStreamConfiguration lessonRecording;
    lessonRecording.sourceRect = QRect(0, 0, 64, 64);
    lessonRecording.framesPerSecond = 5;
    lessonRecording.filter.keepsLessonToolWindows = true;
    ASSERT_FALSE(recording->startStream(lessonRecording, [](const RecordingFrame&) {}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(loupeSees(centres[i]), ForeignX11Window::quadrantColors()[i]))
            << "quadrant " << i << " while recording";
    EXPECT_TRUE(near(loupeSees(ink), inkColour)) << "the lesson tool while recording";
    recording->stopStream();
    EXPECT_TRUE(near(loupeSees(centres[0]), ownColor)) << "after the recording";

    DisplayFrameSource::unregisterLessonToolWindow(quint32(kept.winId()));
    EXPECT_FALSE(inkShown()) << "no lesson tool any more";
}

// Another program's translucent window shows what lies beneath it blended in, also where one of
// our windows lies between them.
TEST(DisplayFrameSourceBlendX11, TranslucentWindowsOfOthersBlendOverWhatLiesBeneath)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(900, 300, 200, 160);
    ForeignX11Window fixture(area);
    ASSERT_TRUE(fixture.isValid());
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    ASSERT_TRUE(showAt(ours, area));
    // Half-transparent white, premultiplied.
    ForeignX11Window veil(area, qRgba(0x80, 0x80, 0x80, 0x80));
    ASSERT_TRUE(veil.isValid()) << "no 32-bit visual";

    const QList<QPoint> centres = fixture.quadrantCentres();
    const auto blended = [](const QColor& beneath) {
        const auto over = [](int c) { return 0x80 + c * (255 - 0x80) / 255; };
        return QColor(over(beneath.red()), over(beneath.green()), over(beneath.blue()));
    };
    QImage frame;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        frame = source.grab(area);
        return !frame.isNull()
            && near(colorAt(frame, area, centres[0]), blended(ForeignX11Window::quadrantColors()[0]));
    })) << "shows "
        << colorAt(frame, area, centres[0]).name().toStdString();
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(near(colorAt(frame, area, centres[i]), blended(ForeignX11Window::quadrantColors()[i])))
            << "quadrant " << i << " shows " << colorAt(frame, area, centres[i]).name().toStdString();
}

namespace {

// The first pixel where two pictures differ, for the failure message.
std::string firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name())
                    .toStdString();
        }
    }
    return "none";
}

// The area once the screen there has stayed the same for half a second: a window of an earlier
// case that just went away leaves its place to the compositing manager, which paints the desktop
// there again a moment later.
QImage settledGrab(LinuxDisplayFrameSource& source, const QRect& area)
{
    QImage seen = source.grab(area);
    QElapsedTimer unchanged;
    unchanged.start();
    QuorlinTest::waitUntil([&] {
        QImage again = source.grab(area);
        if (again.isNull() || again != seen) {
            seen = std::move(again);
            unchanged.restart();
        }
        return !seen.isNull() && unchanged.elapsed() >= 500;
    });
    return seen;
}

} // namespace

// Where no wallpaper pixmap is set the desktop background is whatever the screen shows there.
TEST(DisplayFrameSourceBackgroundX11, BareDesktopLooksAsOnTheScreen)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(40, 640, 160, 120);
    const QImage shown = source.grab(area, QSize(), plainGrab());
    const QImage frame = source.grab(area);
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame, shown) << "first difference " << firstDifference(frame, shown);
}

// A shaped window of ours covers only its shape; the desktop beneath the shape is the one seen
// before the window came up.
TEST(DisplayFrameSourceBackgroundX11, ShapedOwnWindowCoversOnlyItsShape)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(240, 640, 200, 160);
    const QImage before = settledGrab(source, area);
    ASSERT_FALSE(before.isNull());

    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    ours.setGeometry(area);
    // A ring: a square hole in the middle and a strip left out on the right.
    const QRegion shape = QRegion(0, 0, 160, 160) - QRegion(50, 50, 60, 60);
    ours.setMask(shape);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, QuorlinTest::loadedMachineCeilingMs));
    QImage shown;
    const QPoint inShape = area.topLeft() + QPoint(20, 20);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        shown = source.grab(area, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, area, inShape), ownColor);
    })) << "our window never showed";

    const QImage frame = source.grab(area);
    ASSERT_FALSE(frame.isNull());
    int outside = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (shape.contains(QPoint(x, y)))
                continue;
            ++outside;
            ASSERT_EQ(frame.pixel(x, y), shown.pixel(x, y)) << "outside the shape at " << x << ", " << y;
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_FALSE(near(colorAt(shown, area, area.topLeft() + QPoint(80, 80)), ownColor))
        << "the hole is not see-through";
    EXPECT_EQ(frame, before) << "first difference " << firstDifference(frame, before);
}

// A loupe over the whole display: a stream looks at the desktop before our window comes, so where
// the loupe moves later the bare desktop shows as it does on the screen, not black.
TEST(DisplayFrameSourceBackgroundX11, StreamKnowsTheDesktopBeneathAWindowOfOursThatCameLater)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect first(40, 640, 160, 120);
    const QRect later(1500, 300, 160, 120);
    const QImage desktop = source.grab(later, QSize(), plainGrab());
    ASSERT_FALSE(desktop.isNull());

    // A clear window of ours over that part, painting one dot, as the pointer overlays do: under a
    // compositing manager the desktop shows through everywhere else.
    DotWidget overlay(later.center() - later.adjusted(-80, -80, 80, 80).topLeft());
    overlay.setGeometry(later.adjusted(-80, -80, 80, 80));
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, QuorlinTest::loadedMachineCeilingMs));
    const QRect dot = QRect(later.center() - QPoint(DotWidget::radius, DotWidget::radius),
        QSize(2 * DotWidget::radius + 1, 2 * DotWidget::radius + 1));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage shown = source.grab(later, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, later, later.center()), ownColor);
    })) << "the dot never showed";

    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = first;
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    ASSERT_FALSE(source.startStream(configuration).has_value());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return frames.count() >= 1; }));

    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    ASSERT_TRUE(showAt(ours, later.adjusted(-40, -40, 40, 40)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage shown = source.grab(later, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, later, later.center()), ownColor);
    })) << "our window never showed";

    frames.clear();
    source.moveStreamRegion(later.topLeft());
    DisplayFrame moved;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        for (const QList<QVariant>& arguments : std::as_const(frames)) {
            const auto frame = arguments.at(0).value<DisplayFrame>();
            if (frame.sourceRect == later)
                moved = frame;
        }
        return !moved.image.isNull();
    }));
    source.stopStream();
    ASSERT_EQ(moved.image.size(), desktop.size());
    // Under the dot the desktop was never seen: its gap is closed from the pixels beside it;
    // everywhere else the desktop is as on the screen.
    if (CompositingStatus::shared().isCompositingManagerRunning()) {
        EXPECT_EQ(moved.image.pixel(later.center() - later.topLeft()) & 0xffffff,
            desktop.pixel(later.center() - later.topLeft()) & 0xffffff);
    }
    const bool compositing = CompositingStatus::shared().isCompositingManagerRunning();
    int differing = 0;
    for (int y = 0; y < later.height(); ++y) {
        for (int x = 0; x < later.width(); ++x) {
            const QPoint root = later.topLeft() + QPoint(x, y);
            if (dot.adjusted(-1, -1, 1, 1).contains(root) || !compositing)
                continue;
            differing += (moved.image.pixel(x, y) & 0xffffff) != (desktop.pixel(x, y) & 0xffffff) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "first difference " << firstDifference(moved.image, desktop);
}

TEST(DisplayFrameSourceStreamX11, DeliversTimedScaledFramesOffTheGuiThreadUntilStopped)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    const QRect area(300, 200, 400, 320);
    ForeignX11Window fixture(area);
    ASSERT_TRUE(fixture.isValid());

    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    configuration.outputSize = QSize(200, 160);
    std::atomic<int> handledOffGuiThread { 0 };
    QThread* guiThread = QThread::currentThread();
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    const std::optional<DisplayFrameSource::Error> error = source.startStream(configuration, [&](const DisplayFrame&) {
        if (QThread::currentThread() != guiThread)
            ++handledOffGuiThread;
    });
    ASSERT_FALSE(error.has_value()) << error->description.toStdString();
    EXPECT_TRUE(source.isStreaming());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return frames.count() >= 3; }));

    const auto first = frames.at(0).at(0).value<DisplayFrame>();
    const auto third = frames.at(2).at(0).value<DisplayFrame>();
    EXPECT_EQ(first.image.size(), QSize(200, 160));
    EXPECT_EQ(first.sourceRect, area);
    EXPECT_LT(first.sequence, third.sequence);
    // Never faster than 30 frames a second.
    EXPECT_GE(third.timestamp - first.timestamp, 2.0 / 30.0 * 0.9);
    EXPECT_GE(handledOffGuiThread.load(), 3);
    for (int i = 0; i < 4; ++i) {
        const QPoint at = (fixture.quadrantCentres()[i] - area.topLeft()) / 2;
        EXPECT_TRUE(near(third.image.pixelColor(at), ForeignX11Window::quadrantColors()[i])) << "quadrant " << i;
    }

    source.stopStream();
    EXPECT_FALSE(source.isStreaming());
    frames.clear();
    // Frames queued before the stop are not delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.count(), 0);
}

// A stream keeps the list of windows between its frames: a window of another program that comes,
// goes under ours or goes away shows in the next frames all the same.
TEST(DisplayFrameSourceStreamX11, WindowsThatComeAndGoBeneathOursShowInTheFramesThatFollow)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(760, 420, 200, 160);
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showAt(ours, area.adjusted(-20, -20, 20, 20)));

    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    ASSERT_FALSE(source.startStream(configuration).has_value());
    // The latest frame shows the fixture's colours at the quadrants' centres (`shows` false: none
    // of them), and never our own window.
    const auto latestShows = [&](const QList<QPoint>& centres, bool shows) {
        if (frames.isEmpty())
            return false;
        const QImage image = frames.last().at(0).value<DisplayFrame>().image;
        frames.clear();
        for (int i = 0; i < 4; ++i) {
            if (near(colorAt(image, area, centres[i]), ForeignX11Window::quadrantColors()[i]) != shows)
                return false;
        }
        return !near(colorAt(image, area, area.center()), ownColor);
    };
    QList<QPoint> centres;
    for (int round = 0; round < 2; ++round) {
        auto fixture = std::make_unique<ForeignX11Window>(area);
        ASSERT_TRUE(fixture->isValid());
        centres = fixture->quadrantCentres();
        fixture->lower();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return latestShows(centres, true); }))
            << "round " << round << ": the new window never showed";
        fixture.reset();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return latestShows(centres, false); }))
            << "round " << round << ": the window stayed after it went";
    }
    source.stopStream();
}

TEST(DisplayFrameSourceStreamX11, RectanglesOffTheScreenLieOnNoDisplay)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    const QRect away(100000, 100000, 640, 480);
    DisplayFrameSource::Error error;
    EXPECT_TRUE(source.grab(away, QSize(), DisplayFrameSource::Filter(), &error).isNull());
    EXPECT_EQ(error.kind, DisplayFrameSource::Error::Kind::noDisplay);

    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = away;
    const std::optional<DisplayFrameSource::Error> startError = source.startStream(configuration);
    ASSERT_TRUE(startError.has_value());
    EXPECT_EQ(startError->kind, DisplayFrameSource::Error::Kind::noDisplay);
    EXPECT_FALSE(source.isStreaming());
}

// Thumbnails of many windows asked for at once (more pixels than the shared segment holds, so
// reads wrap around it) each show their own window only, scaled to the width or kept when
// narrower; a window that is not there fails alone, and a stop ends the deliveries.
TEST(DisplayFrameSourceThumbnailsX11, ManyWindowsAtOnceShowEachWindowAloneAndAGoneOneFailsAlone)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    struct Case {
        QRect rect;
        QSize thumbnail;
    };
    // Nine overlapping 1000x800 windows (3 MB each, well beyond one screen's worth) and a small
    // one on top of them.
    QList<Case> cases;
    for (int i = 0; i < 9; ++i)
        cases.append({ QRect(40 + i * 60, 40 + i * 20, 1000, 800), QSize(360, 288) });
    cases.append({ QRect(700, 500, 200, 100), QSize(200, 100) });
    std::vector<std::unique_ptr<ForeignX11Window>> windows;
    QList<quint32> ids;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // Each window its own colours: the quadrant colours turned by its position.
        QList<QColor> colors;
        for (const QColor& color : ForeignX11Window::quadrantColors())
            colors.append(QColor::fromHsv((color.hsvHue() + int(i) * 31) % 360, 200, 220));
        windows.push_back(std::make_unique<ForeignX11Window>(cases.at(i).rect, colors));
        ASSERT_TRUE(windows.back()->isValid());
        ids.append(windows.back()->windowId());
        // A window that is not there, in the middle of the list.
        if (i == 4)
            ids.append(0x1ffffff0u);
    }
    const auto expected = [&](qsizetype index) {
        QList<QColor> colors;
        for (const QColor& color : ForeignX11Window::quadrantColors())
            colors.append(QColor::fromHsv((color.hsvHue() + int(index) * 31) % 360, 200, 220));
        return colors;
    };
    // The window at `at` in the asked list, or -1 for the missing one.
    const auto caseOf = [](int at) { return at < 5 ? at : at == 5 ? -1 : at - 1; };

    for (int round = 0; round < 2; ++round) {
        QMap<int, QImage> got;
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] {
                got.clear();
                source.grabWindowThumbnails(ids, 360, [&](int index, const QImage& thumbnail) {
                    EXPECT_FALSE(got.contains(index)) << index;
                    got.insert(index, thumbnail);
                });
                // The server may still be painting the newest windows' backgrounds.
                for (int at = 0; at < ids.size(); ++at) {
                    const int c = caseOf(at);
                    if (c < 0)
                        continue;
                    const QImage& image = got.value(at);
                    if (image.size() != cases.at(c).thumbnail)
                        return false;
                    const QList<QColor> colors = expected(c);
                    const int w = image.width();
                    const int h = image.height();
                    const QList<QPoint> centres { { w / 4, h / 4 }, { 3 * w / 4, h / 4 }, { w / 4, 3 * h / 4 },
                        { 3 * w / 4, 3 * h / 4 } };
                    for (int q = 0; q < 4; ++q) {
                        if (!near(image.pixelColor(centres[q]), colors[q]) || qAlpha(image.pixel(centres[q])) != 255)
                            return false;
                    }
                }
                return true;
            }))
            << "round " << round;
        EXPECT_EQ(got.size(), ids.size());
        EXPECT_TRUE(got.value(5, QImage(1, 1, QImage::Format_RGB32)).isNull());
    }

    // A stop asked for after the third thumbnail: no more come.
    int delivered = 0;
    QList<quint32> others;
    for (const auto& window : windows)
        others.append(window->windowId());
    source.grabWindowThumbnails(
        others, 100, [&](int, const QImage&) { ++delivered; }, [&] { return delivered >= 3; });
    EXPECT_GE(delivered, 3);
    EXPECT_LT(delivered, int(others.size()));
}


// Our window moving over the streamed part, and the windows beneath it restacked: the frames
// that follow show what lies beneath as it is stacked now, and never our window.
TEST(DisplayFrameSourceStreamX11, MovesOfOursAndRestacksBeneathShowInTheFramesThatFollow)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(700, 380, 240, 200);
    const QColor red(0xd0, 0x20, 0x20);
    const QColor green(0x20, 0xb0, 0x40);
    ForeignX11Window bottom(area.adjusted(-60, -60, 60, 60), QList<QColor>(4, red));
    ForeignX11Window top(area.adjusted(-60, -60, 60, 60), QList<QColor>(4, green));
    ASSERT_TRUE(bottom.isValid());
    ASSERT_TRUE(top.isValid());
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showAt(ours, QRect(area.topLeft() - QPoint(500, 0), QSize(100, 100))));

    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    ASSERT_FALSE(source.startStream(configuration).has_value());
    const QList<QPoint> points { area.topLeft() + QPoint(10, 10), area.center(), area.bottomRight() - QPoint(10, 10),
        area.topLeft() + QPoint(60, 60), area.topLeft() + QPoint(140, 110) };
    QColor seen;
    const auto latestShows = [&](const QColor& beneath) {
        if (frames.isEmpty())
            return false;
        const QImage image = frames.last().at(0).value<DisplayFrame>().image;
        frames.clear();
        seen = colorAt(image, area, area.topLeft() + QPoint(60, 60));
        return showsEverywhere(image, area, points, beneath);
    };
    QColor beneath = green;
    for (int step = 0; step < 8; ++step) {
        // Into the streamed part and across it, a window's move at a time.
        ours.move(area.topLeft() + QPoint(step * 20, step * 15));
        if (step == 4) {
            top.lower();
            beneath = red;
        }
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return latestShows(beneath); }))
            << "step " << step << ": the frames show " << qPrintable(seen.name()) << ", not "
            << qPrintable(beneath.name());
    }
    source.stopStream();
}

// A stream that waits for changes delivers nothing while its part of the screen stays the same,
// however much is drawn elsewhere (our own loupe moving, other programs' windows), and a picture
// soon after something is drawn into its part; the same again and again.
TEST(DisplayFrameSourceStreamX11, AStreamThatWaitsForChangesSendsOnlyWhatChangedBeneathIt)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    const QRect area(640, 360, 200, 160);
    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    configuration.onlyWhenChanged = true;
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    ASSERT_FALSE(source.startStream(configuration).has_value());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !frames.isEmpty(); })) << "no first picture";
    const QColor colours[] = { QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x40), QColor(0x20, 0x40, 0xc0) };
    for (int round = 0; round < 3; ++round) {
        const QColor colour = colours[round];
        // Until the pictures stop: the start's own drawing, or the last round's window going away.
        settle(frames);
        frames.clear();
        {
            // Drawn elsewhere, again and again: nothing for the stream.
            ForeignX11Window elsewhere(QRect(area.topLeft() + QPoint(400, 0), QSize(80, 80)), QList<QColor>(4, colour));
            ASSERT_TRUE(elsewhere.isValid());
            for (int i = 0; i < 5; ++i) {
                elsewhere.lower();
                QTest::qWait(200);
            }
        }
        QTest::qWait(500);
        EXPECT_EQ(frames.count(), 0) << "round " << round << ": pictures while nothing changed beneath";

        ForeignX11Window beneath(area.adjusted(20, 20, -20, -20), QList<QColor>(4, colour));
        ASSERT_TRUE(beneath.isValid());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return !frames.isEmpty()
                && near(colorAt(frames.last().at(0).value<DisplayFrame>().image, area, area.center()), colour);
        })) << "round "
            << round << ": no picture of the window drawn beneath";
    }
    source.stopStream();
}

// Where pictures leave our windows out, our own windows moving, repainting, coming and going over
// the part a stream waits on change nothing in its pictures, and none comes; a window of another
// program that comes beneath ours, and a restack beneath ours, each bring a picture that shows it
// through ours. The same again and again.
TEST(DisplayFrameSourceStreamX11, AStreamThatWaitsForChangesShowsWhatComesBeneathOurWindowsAndNotThem)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(560, 300, 240, 200);
    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    configuration.onlyWhenChanged = true;
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showAt(ours, QRect(area.topLeft() + QPoint(40, 40), QSize(120, 100))));
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    ASSERT_FALSE(source.startStream(configuration).has_value());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !frames.isEmpty(); })) << "no first picture";
    const auto latestShows = [&](const QColor& colour) {
        return !frames.isEmpty()
            && near(colorAt(frames.last().at(0).value<DisplayFrame>().image, area, area.center()), colour);
    };
    const QColor colours[] = { QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x40), QColor(0x20, 0x40, 0xc0) };
    for (int round = 0; round < 3; ++round) {
        settle(frames);
        frames.clear();
        glideAcross(ours, area, { QColor(0xf0, 0xe0, 0x10), QColor(0x10, 0xe0, 0xf0) }, 60);
        ours.move(area.center() - QPoint(60, 50));
        QTest::qWait(600);
        EXPECT_EQ(frames.count(), 0) << "round " << round << ": pictures while only our window changed";

        // Another program's window comes beneath ours, then a second one goes over it.
        ForeignX11Window first(area.adjusted(30, 30, -30, -30), QList<QColor>(4, colours[round]));
        ASSERT_TRUE(first.isValid());
        ours.raise();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return latestShows(colours[round]); }))
            << "round " << round << ": no picture of the window that came beneath ours";
        const QColor second = colours[(round + 1) % 3];
        ForeignX11Window over(area.adjusted(50, 50, -50, -50), QList<QColor>(4, second));
        ASSERT_TRUE(over.isValid());
        ours.raise();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return latestShows(second); }))
            << "round " << round << ": no picture of the window that went over it";
        over.lower();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return latestShows(colours[round]); }))
            << "round " << round << ": no picture after the restack beneath ours";
    }
    source.stopStream();
}

// A loupe moves the stream's rectangle once a display frame: the frames come to the owner within
// those moves, not queued to wake its thread once more for each; and the frame of the place where
// the moves stop still comes once they stop.
TEST(DisplayFrameSourceStreamX11, FramesComeWithTheOwnersMovesAndTheLastPlaceStillComesAfterThem)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    const QRect area(200, 200, 160, 120);
    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    configuration.onlyWhenChanged = true;
    configuration.queueDepth = 2;
    int withinMoves = 0;
    bool moving = false;
    QList<DisplayFrame> frames;
    QObject::connect(&source, &DisplayFrameSource::frameReady, [&](const DisplayFrame& frame) {
        frames.append(frame);
        withinMoves += moving ? 1 : 0;
    });
    ASSERT_FALSE(source.startStream(configuration).has_value());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !frames.isEmpty(); })) << "no first picture";

    // A second of moves about 60 times a second, along a line.
    QPoint place = area.topLeft();
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; clock.elapsed() < 1000; ++step) {
        place = area.topLeft() + QPoint(step % 200, (step / 2) % 100);
        moving = true;
        source.moveStreamRegion(place);
        moving = false;
        QTest::qWait(16);
    }
    EXPECT_GT(withinMoves, 0) << "every frame was queued to the owner apart from its moves";
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !frames.isEmpty() && frames.last().sourceRect.topLeft() == place; }))
        << "no picture of the place where the moves stopped";
    source.stopStream();
}

// A stream keeps the shapes of the windows on its pictures while the server reports no change to
// them: a window of another program beneath ours that changes its shape shows with its new shape,
// each time it changes.
TEST(DisplayFrameSourceStreamX11, AWindowBeneathOursThatChangesItsShapeShowsItsNewShape)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area(760, 420, 200, 160);
    ForeignX11Window fixture(area);
    ASSERT_TRUE(fixture.isValid());
    fixture.lower();
    const QColor coverColour(0x30, 0xa0, 0xa0);
    ForeignX11Window cover(area, QList<QColor>(4, coverColour));
    ASSERT_TRUE(cover.isValid());
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showAt(ours, area.adjusted(-20, -20, 20, 20)));

    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = area;
    QSignalSpy frames(&source, &DisplayFrameSource::frameReady);
    ASSERT_FALSE(source.startStream(configuration).has_value());
    const QList<QPoint> centres = fixture.quadrantCentres();
    // Left quadrants (0, 2) and right ones (1, 3): the cover's colour where it shows, the fixture's
    // own elsewhere.
    const auto shows = [&](bool leftCovered, bool rightCovered) {
        if (frames.isEmpty())
            return false;
        const QImage image = frames.last().at(0).value<DisplayFrame>().image;
        for (int i = 0; i < 4; ++i) {
            const bool covered = i % 2 == 0 ? leftCovered : rightCovered;
            if (!near(colorAt(image, area, centres[i]), covered ? coverColour : ForeignX11Window::quadrantColors()[i]))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return shows(true, true); })) << "the whole cover never showed";

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const auto closeConnection = qScopeGuard([&] { xcb_disconnect(connection); });
    const auto shapeTo = [&](int x) {
        const xcb_rectangle_t half { int16_t(x), 0, uint16_t(area.width() / 2), uint16_t(area.height()) };
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
            cover.windowId(), 0, 0, 1, &half);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    };
    shapeTo(0);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return shows(true, false); })) << "the cover cut to its left half";
    shapeTo(area.width() / 2);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return shows(false, true); })) << "the cover cut to its right half";
    source.stopStream();
}
