#include "ForeignX11Window.h"

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>
#include <QuorlinPlatform/Capture/X11FrameComposer.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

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

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace {

const QColor ownColor(0xff, 0x00, 0xff);

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

// One of our windows, painted in one colour.
class SolidWidget : public QWidget {
public:
    explicit SolidWidget(Qt::WindowFlags flags)
        : QWidget(nullptr, flags)
    {
    }
    void setColour(const QColor& colour) { colour_ = colour; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_ = ownColor;
};

// One of our clear windows painting a single dot (as a pointer halo does).
class DotWidget : public QWidget {
public:
    static constexpr int radius = 6;
    explicit DotWidget(const QPoint& centre)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , centre_(centre)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.fillRect(QRect(centre_ - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)), ownColor);
    }

private:
    QPoint centre_;
};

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

QColor colorAt(const QImage& image, const QRect& area, const QPoint& rootPoint)
{
    return image.pixelColor(rootPoint - area.topLeft());
}

bool showsEverywhere(const QImage& image, const QRect& area, const QList<QPoint>& points, const QColor& color)
{
    if (image.isNull())
        return false;
    for (const QPoint& p : points) {
        if (!near(colorAt(image, area, p), color))
            return false;
    }
    return true;
}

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
    ours.setGeometry(area);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, QuorlinTest::loadedMachineCeilingMs));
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

DisplayFrameSource::Filter plainGrab()
{
    DisplayFrameSource::Filter filter;
    filter.leaveOutOwnWindows = false;
    return filter;
}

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
    const QImage before = source.grab(area);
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
    ours.setGeometry(later.adjusted(-40, -40, 40, 40));
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, QuorlinTest::loadedMachineCeilingMs));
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
    ours.setGeometry(area.adjusted(-20, -20, 20, 20));
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, QuorlinTest::loadedMachineCeilingMs));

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

namespace {

// The X screen on a connection of the test's own: stops the compositing manager for as long as
// it lives and sets the root window's background colour. When it goes, the screen is as it was
// for the cases that follow in the same process: the root's own background again, and the
// compositing manager running before the next case looks at the screen (started in the
// background, it came some time into the next case, whose picture of the bare desktop then
// turned into the compositor's grey).
class BareRootScreen {
public:
    BareRootScreen()
        : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        if (const xcb_window_t owner = compositorWindow()) {
            hadCompositor_ = true;
            xcb_kill_client(c_, owner);
            xcb_flush(c_);
        }
    }
    ~BareRootScreen()
    {
        if (!xcb_connection_has_error(c_)) {
            // None on the root brings back the server's own background.
            const uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXMAP, &none);
            xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
            free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        }
        if (hadCompositor_ && QProcess::startDetached(QStringLiteral("xcompmgr"), { QStringLiteral("-n") })) {
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return compositorWindow() != XCB_WINDOW_NONE; }))
                << "the compositing manager did not come back";
        }
        xcb_disconnect(c_);
    }
    bool compositorGone() { return !xcb_connection_has_error(c_) && compositorWindow() == XCB_WINDOW_NONE; }
    void setRootColour(const QColor& colour)
    {
        const uint32_t pixel = colour.rgb() & 0xffffff;
        xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_window_t compositorWindow()
    {
        const char name[] = "_NET_WM_CM_S0";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof(name) - 1, name), nullptr), &free);
        if (!atom)
            return XCB_WINDOW_NONE;
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr), &free);
        return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool hadCompositor_ = false;
};

} // namespace

// Without a compositing manager, over a root window that shows only its own colour (no desktop
// window, no wallpaper pixmap) and that one of our windows covered before any picture was taken:
// the picture without our windows shows the root's colour, never black.
TEST(DisplayFrameSourceBackgroundX11, TheRootsColourShowsBeneathAWindowOfOursThatCoveredItFromTheStart)
{
    QUORLIN_REQUIRE_X11();
    BareRootScreen screen;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return screen.compositorGone(); })) << "the compositor did not go";
    const QColor rootColour(0x2e, 0x8b, 0x57);
    screen.setRootColour(rootColour);

    // Most of the display, clear of the panels along its top edge.
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    const QRect covered = screenRect.adjusted(0, 60, 0, 0);
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    ours.setGeometry(covered);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, QuorlinTest::loadedMachineCeilingMs));
    // The picture source comes after: it has never seen the root bare there.
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area = covered.adjusted(100, 100, -100, -100);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage shown = source.grab(area, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, area, area.center()), ownColor);
    })) << "our window never showed";

    const QImage frame = source.grab(area);
    ASSERT_FALSE(frame.isNull());
    const QList<QPoint> points { area.topLeft() + QPoint(2, 2), area.center(), area.bottomRight() - QPoint(2, 2),
        QPoint(area.left() + 5, area.bottom() - 5) };
    for (const QPoint& point : points)
        EXPECT_TRUE(near(colorAt(frame, area, point), rootColour))
            << "at " << point.x() << "," << point.y() << ": " << qPrintable(colorAt(frame, area, point).name());
    // The screen itself went on showing our window meanwhile.
    const QImage after = source.grab(area, QSize(), plainGrab());
    EXPECT_TRUE(near(colorAt(after, area, area.center()), ownColor));
}

// A window of ours moving all the time while the screen is read (a loupe following the pointer),
// without a compositing manager: a read while it moved may show it where the window list read
// just before said the desktop lay bare. Nothing of it is ever taken for the desktop: once it
// rests, another window of ours over the whole place shows the root's colour beneath it
// everywhere (a remembered piece of the moving window showed there before, until the desktop was
// looked at again). It moves through many places, or back and forth between two (a loupe wiggled
// about one spot): a read while it went to the other place and came back finds it where the list
// had it once the read is done, and only the server's reports of the moves tell. The reads are
// single pictures (each learns the desktop where it lay bare, every thirtieth all of it again),
// or a recording's looks at the desktop (its composer does not watch the window stack).
TEST(DisplayFrameSourceBackgroundX11, AWindowOfOursMovingWhileTheScreenIsReadIsNeverTakenForTheDesktop)
{
    QUORLIN_REQUIRE_X11();
    BareRootScreen screen;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return screen.compositorGone(); })) << "the compositor did not go";
    const QColor rootColour(0x2e, 0x8b, 0x57);
    screen.setRootColour(rootColour);
    const QRect area(300, 300, 360, 240);
    const QSize size(60, 60);
    const QColor movingColour(0xff, 0x00, 0xff);
    using Mover = QPoint (*)(int step, const QSize& room);
    const Mover sweep
        = [](int step, const QSize& room) { return QPoint((step * 7) % room.width(), (step * 5) % room.height()); };
    const Mover wiggle = [](int step, const QSize& room) {
        return step % 2 == 0 ? QPoint(0, 0) : QPoint(room.width(), room.height());
    };
    enum class Reads { pictures, recordingLooks };
    // The mover waits for the server after every few moves; the server takes them in those
    // batches, and the screen is read between two of them. Back and forth, an odd batch ends at
    // the other place each time (an even one where it began).
    struct Case {
        const char* name;
        Mover offsetAt;
        int movesBetweenWaits;
        Reads reads;
    };
    const Case cases[] = {
        { "pictures, through many places", sweep, 8, Reads::pictures },
        { "pictures, back and forth between two places", wiggle, 1, Reads::pictures },
        { "a recording's looks, back and forth between two places", wiggle, 7, Reads::recordingLooks },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ForeignX11Window moving(QRect(area.topLeft(), size), QList<QColor>(4, movingColour));
        ASSERT_TRUE(moving.isValid());
        DisplayFrameSource::registerOwnWindow(moving.windowId());
        const auto unregister = qScopeGuard([&] { DisplayFrameSource::unregisterOwnWindow(moving.windowId()); });
        LinuxDisplayFrameSource source;
        ASSERT_TRUE(source.canLeaveOutOwnWindows());
        std::unique_ptr<X11FrameComposer> composer = X11FrameComposer::open(nullptr);
        ASSERT_TRUE(composer && composer->canLeaveOutOwnWindows());
        const DisplayFrameSource::Filter leaveOut;
        const auto picture = [&] {
            return test.reads == Reads::pictures ? source.grab(area) : composer->compose(area, leaveOut, nullptr);
        };

        // Moved over and over from a connection of its own, as fast as the server takes it.
        std::atomic<bool> stop { false };
        std::atomic<int> moves { 0 };
        std::thread thread([&] {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            const QSize room = area.size() - size;
            for (int step = 0; !stop && !xcb_connection_has_error(c); ++step) {
                const QPoint at = area.topLeft() + test.offsetAt(step, room);
                const uint32_t place[] = { uint32_t(at.x()), uint32_t(at.y()) };
                xcb_configure_window(c, moving.windowId(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
                if (step % test.movesBetweenWaits == 0)
                    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                ++moves;
            }
            xcb_disconnect(c);
        });
        // A recording's look that finds the windows changed in a way it cannot follow teaches
        // nothing and says so: the next one looks again.
        bool read = true;
        for (int look = 0; look < 240 && read; ++look) {
            if (test.reads == Reads::pictures)
                read = !picture().isNull();
            else
                composer->learnDesktopBackground(leaveOut, area);
        }
        stop = true;
        thread.join();
        ASSERT_TRUE(read);
        EXPECT_GT(moves.load(), 240);

        SolidWidget over(
            Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
        over.setGeometry(area);
        over.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&over, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage shown = source.grab(area, QSize(), plainGrab());
            return !shown.isNull() && near(colorAt(shown, area, area.center()), ownColor);
        })) << "our window never showed";
        const QImage frame = picture();
        ASSERT_FALSE(frame.isNull());
        int taken = 0;
        QPoint first;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (!near(frame.pixelColor(x, y), rootColour) && taken++ == 0)
                    first = area.topLeft() + QPoint(x, y);
            }
        }
        EXPECT_EQ(taken, 0) << "the moving window was taken for the desktop, first at " << first.x() << "," << first.y()
                            << ": " << qPrintable(colorAt(frame, area, first).name());
    }
}

// A stream's look at the desktop while a window of ours moves with the pointer elsewhere (the loupe
// at every frame): it leaves out only where that window went, so a window of ours that comes later
// over another part shows the desktop beneath it as seen, none of it made up from its surroundings.
TEST(DisplayFrameSourceBackgroundX11, ALookAtTheDesktopWhileAWindowOfOursMovesLeavesOutOnlyWhereItWent)
{
    QUORLIN_REQUIRE_X11();
    const QRect path(200, 200, 300, 240);
    const QRect later(1300, 500, 200, 160);
    ForeignX11Window moving(QRect(path.topLeft(), QSize(60, 60)), QList<QColor>(4, ownColor));
    ASSERT_TRUE(moving.isValid());
    DisplayFrameSource::registerOwnWindow(moving.windowId());
    std::unique_ptr<X11FrameComposer> composer = X11FrameComposer::open(nullptr);
    ASSERT_TRUE(composer);
    if (!composer->canLeaveOutOwnWindows())
        GTEST_SKIP() << "no Composite: pictures show our windows";
    composer->watchWindowStack();

    std::atomic<bool> stop { false };
    std::atomic<int> moves { 0 };
    std::thread mover([&] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        for (int step = 0; !stop && !xcb_connection_has_error(c); ++step) {
            const uint32_t place[] = { uint32_t(path.left() + (step * 7) % (path.width() - 60)),
                uint32_t(path.top() + (step * 5) % (path.height() - 60)) };
            xcb_configure_window(c, moving.windowId(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            ++moves;
        }
        xcb_disconnect(c);
    });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return moves.load() > 20; }));
    const int movesBefore = moves.load();
    const bool learnt = composer->learnDesktopBackground(DisplayFrameSource::Filter());
    const int movesDuring = moves.load() - movesBefore;
    stop = true;
    mover.join();
    EXPECT_TRUE(learnt) << movesDuring << " moves while the screen was read";

    SolidWidget over(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    over.setGeometry(later);
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        LinuxDisplayFrameSource plain;
        const QImage shown = plain.grab(later, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, later, later.center()), ownColor);
    })) << "our window never showed";
    DisplayFrameSource::Error error;
    const QImage frame = composer->compose(later, DisplayFrameSource::Filter(), &error);
    ASSERT_FALSE(frame.isNull()) << qPrintable(error.description);
    EXPECT_FALSE(composer->lastPictureMadeUpDesktop());
    EXPECT_FALSE(near(colorAt(frame, later, later.center()), ownColor));
    DisplayFrameSource::unregisterOwnWindow(moving.windowId());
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
    ours.setGeometry(QRect(area.topLeft() - QPoint(500, 0), QSize(100, 100)));
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, QuorlinTest::loadedMachineCeilingMs));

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
    // Until the pictures stop: the start's own drawing, or the last round's window going away.
    const auto settle = [&] {
        int last = -1;
        QuorlinTest::waitUntil([&] {
            QTest::qWait(700);
            return std::exchange(last, int(frames.count())) == frames.count();
        });
    };
    const QColor colours[] = { QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x40), QColor(0x20, 0x40, 0xc0) };
    for (int round = 0; round < 3; ++round) {
        const QColor colour = colours[round];
        settle();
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
