// A scrolling capture on a real X server over another program's text window (Tk), its wheel
// turned through XTEST as by hand, the pictures taken from the server and the wheel seen through
// the input monitor: at the frame limit, and with a jump of the page too long to join and a
// scroll back. The panel's words are read on the panel itself.
#include "ScrollCaptureHarness.h"

#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureControlWindow.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureController.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>

#include "InterfaceLanguageScope.h"
#include "NumberedTextWindow.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text window's place on the root window, as its client (inside the window manager's frame).
std::optional<QRect> textWindowRect()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Numbered Lines$"), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell") });
    if (!xdotool.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || xdotool.exitCode() != 0)
        return std::nullopt;
    QMap<QString, int> values;
    for (const QString& line : QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values.insert(pair.first(), pair.last().toInt());
    }
    if (!values.contains(QStringLiteral("WIDTH")))
        return std::nullopt;
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
        values.value(QStringLiteral("HEIGHT")));
}

// A capture of the text window's middle, run on the platform's own pieces.
struct LiveCapture {
    MemoryScrollSettings settings;
    QTemporaryDir folder;
    std::unique_ptr<ScrollCaptureController> controller;
    std::optional<std::optional<QString>> finished;
    QRect page;

    void begin(const QRect& window)
    {
        // Inside the window, clear of its edges: 360 × 400.
        page = QRect(window.left() + 10, window.top() + 30, 360, 400);
        ScrollCaptureController::Environment environment = ScrollCaptureController::defaultEnvironment();
        environment.captureDirectory = [this] { return folder.path(); };
        controller = std::make_unique<ScrollCaptureController>(settings, environment);
        controller->onFinished = [this](const std::optional<QString>& file) { finished = file; };
        QScreen* screen = QGuiApplication::screenAt(page.center());
        controller->begin(screen, ScreenCoordinates::fromQt(QRectF(page)));
    }
    bool notch(int button) const
    {
        return X11Test::movePointerTo(page.center().x(), page.center().y()) && X11Test::clickButton(button);
    }
    ScrollCaptureControlWindow* panel() const { return controller ? controller->controlWindow() : nullptr; }
    QString status() const { return panel() ? panel()->status() : QString(); }
    bool statusReadWhole() const
    {
        return panel() && panel()->statusLabel()->showsWholeText()
            && QRect(QPoint(), panel()->size()).contains(panel()->statusLabel()->geometry());
    }
};

// The lines of a joined picture follow one another, none left out or repeated.
void expectLinesInOrder(const QImage& image)
{
    const auto runs = NumberedTextWindow::lineRuns(image);
    ASSERT_GE(runs.size(), 3);
    for (qsizetype i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].first, runs[i - 1].first + 1) << "run " << i;
}

} // namespace

// The wheel turned steadily, a notch every 0.1 s: the capture reaches its limit of 20 frames, and
// the panel says so, with the frame the page ends at, for a moment before the stitch; the joined
// page holds the lines in order up to there.
TEST(ScrollCaptureControllerX11, AtItsFrameLimitThePanelSaysWhereThePageEndsBeforeTheStitch)
{
    QUORLIN_REQUIRE_X11();
    if (!NumberedTextWindow::available())
        GTEST_SKIP() << "no Tk (wish) to show the text window";
    NumberedTextWindow text(QPoint(300, 120), 1);
    ASSERT_TRUE(text.started());
    std::optional<QRect> window;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (window = textWindowRect()).has_value(); }));
    LiveCapture capture;
    capture.settings.maxFrames = 20;
    capture.begin(*window);
    ASSERT_FALSE(capture.controller->isAutoMode());
    const QString said = QStringLiteral("Frame limit (20) reached · the page ends here, at frame 20");
    QElapsedTimer turning;
    turning.start();
    while (capture.status() != said && !capture.finished && turning.elapsed() < QuorlinTest::loadedMachineCeilingMs) {
        ASSERT_TRUE(capture.notch(5));
        QTest::qWait(100);
    }
    ASSERT_EQ(capture.status(), said) << "frames " << capture.controller->frameCount();
    QElapsedTimer told;
    told.start();
    EXPECT_TRUE(capture.statusReadWhole());
    EXPECT_TRUE(capture.panel()->isVisible());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capture.finished.has_value(); }));
    EXPECT_GE(told.elapsed(), 1000) << "the word was up for a moment before the stitch";
    ASSERT_TRUE(*capture.finished);
    const QImage joined(**capture.finished);
    ASSERT_FALSE(joined.isNull());
    EXPECT_GT(joined.height(), 400 + 5 * 18);
    expectLinesInOrder(joined);
}

// A quick turn of many notches moves the page further than the picture between two looks: the
// panel shows its whole word (in Korean here), keeps it well past the ordinary three idle seconds,
// and a scroll back over the last kept frame joins again; the page then runs on without a gap.
TEST(ScrollCaptureControllerX11, AJumpTooFarToJoinWaitsAndAScrollBackJoinsAgain)
{
    QUORLIN_REQUIRE_X11();
    if (!NumberedTextWindow::available())
        GTEST_SKIP() << "no Tk (wish) to show the text window";
    const InterfaceLanguageScope korean(AppLanguage::korean);
    NumberedTextWindow text(QPoint(300, 120), 3);
    ASSERT_TRUE(text.started());
    std::optional<QRect> window;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (window = textWindowRect()).has_value(); }));
    LiveCapture capture;
    capture.begin(*window);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capture.controller->frameCount() == 1; }));
    ASSERT_TRUE(capture.notch(5));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capture.controller->frameCount() == 2; }));
    // Fifteen notches at once: 45 lines, more than the 22 the region shows.
    for (int notch = 0; notch < 15; ++notch)
        ASSERT_TRUE(capture.notch(5));
    const QString said = QStringLiteral("너무 멀리 넘어가 이어 붙일 수 없어요");
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capture.status().startsWith(said); })) << capture.status().toStdString();
    EXPECT_TRUE(capture.status().contains(QStringLiteral("(지금 멈추면 프레임 2까지)")));
    EXPECT_TRUE(capture.statusReadWhole());
    EXPECT_GT(capture.panel()->height(), ScrollCaptureControlWindow::panelHeight);
    // Five seconds without a turn: the capture still waits, its word still on the panel.
    QTest::qWait(5000);
    ASSERT_FALSE(capture.finished);
    EXPECT_TRUE(capture.status().startsWith(said));
    EXPECT_TRUE(capture.statusReadWhole());
    // Back up eleven notches (33 lines): 6 lines below the last kept frame.
    for (int notch = 0; notch < 11; ++notch)
        ASSERT_TRUE(capture.notch(4));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capture.controller->frameCount() == 3; }))
        << capture.status().toStdString();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return capture.finished.has_value(); }));
    ASSERT_TRUE(*capture.finished);
    const QImage joined(**capture.finished);
    ASSERT_FALSE(joined.isNull());
    EXPECT_GT(joined.height(), 400);
    expectLinesInOrder(joined);
}
