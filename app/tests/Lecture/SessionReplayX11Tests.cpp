// The session replay window as a user reaches it: a session JSON handed to the running
// application opens the 980 × 680 window on that session at its start (slide 2 with its ink);
// handing the file again opens it again at its start.
#include "../App/DesktopProbe.h"
#include "DeckFixtures.h"

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

bool run(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// How many pixels of the rectangle are close to the colour.
int count(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QColor c = image.pixel(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    }
    return n;
}

SerializedDrawnItem redStroke()
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { 0.2, 0.5 };
    item.shape.to = { 0.8, 0.5 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 0.03;
    return item;
}

} // namespace

TEST(SessionReplayX11, ASessionFileHandedToTheAppPlaysWithItsSlidesAndInk)
{
    QUORLIN_REQUIRE_X11();
    AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("sessions"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"sessionStoragePath": "%1"})").arg(sessions).toUtf8()));

    // A green first page and a blue second one; the session starts on the second with red ink,
    // goes to the first after a second and ends half a second later. (The audio track beside it is
    // not named: the clock then counts by itself, independent of the sound server's start-up.)
    const QString deck = QDir(sessions).filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck,
        DeckFixtures::pdf(
            { { QSizeF(800, 450), 0, QColor(0, 200, 0), {} }, { QSizeF(800, 450), 0, QColor(0, 0, 220), {} } })));
    ASSERT_TRUE(run(home.environment(), QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QDir(sessions).filePath(QStringLiteral("lesson.m4a")) }));
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
    session.sourceURL = deck;
    session.sourceName = QStringLiteral("deck.pdf");
    session.events = { { 0.0, SessionEvent::slideChanged(1) }, { 0.0, SessionEvent::drawingAdded(1, redStroke()) },
        { 1.0, SessionEvent::slideChanged(0) },
        { 1.2, SessionEvent::bookmark(QStringLiteral("Key"), SessionBookmarkCategory::important) },
        { 1.5, SessionEvent::slideChanged(0) } };
    const QString json = QDir(sessions).filePath(QStringLiteral("lesson.json"));
    ASSERT_TRUE(session.write(json));

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(app.log());
    DesktopProbe probe(home.environment());
    QTemporaryDir shots;

    for (int round = 0; round < 2; ++round) {
        RunningApp handOver(home.environment(), { json });
        ASSERT_TRUE(handOver.started());
        // The running instance answers once the window has the session; a busy machine may
        // take longer than the second launch waits, and the file is opened all the same.
        handOver.process().waitForFinished(applicationExitCeilingMs);

        QStringList windows;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Session Replay") });
            return !windows.isEmpty();
        })) << qPrintable(app.log());
        const QRect frame = probe.windowRect(windows.first());
        EXPECT_EQ(frame.size(), QSize(980, 680));
        // The stage: right of the 220 wide sidebar, between the toolbar and the time line.
        const QRect stage(frame.left() + 240, frame.top() + 80, frame.width() - 260, frame.height() - 260);

        QImage shot;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = probe.screenshot(shots);
            return count(shot, stage, QColor(0, 0, 220)) > 2000 && count(shot, stage, QColor(255, 0, 0)) > 50;
        })) << "slide 2 with its ink; blue "
            << count(shot, stage, QColor(0, 0, 220)) << " red " << count(shot, stage, QColor(255, 0, 0));
    }
}
