// The replay window's right-click menus in one launch, taken in turns as a teacher does: the menu
// of a bookmark's mark on the seek bar ("Edit bookmark…", then Cancel) and the menu of a session
// row in the library, several times each. Every right click must open its menu, whatever the
// menu or prompt before it was.
#include "../App/DesktopProbe.h"
#include "DeckFixtures.h"

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

TEST(SessionReplayMenusX11, EveryRightClickOpensItsMenuInOneLaunch)
{
    QUORLIN_REQUIRE_X11();
    AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("sessions"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"sessionStoragePath": "%1"})").arg(sessions).toUtf8()));

    // Thirty seconds on two pages with a bookmark at 12.5 s.
    const QString deck = QDir(sessions).filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck,
        DeckFixtures::pdf(
            { { QSizeF(800, 450), 0, QColor(0, 200, 0), {} }, { QSizeF(800, 450), 0, QColor(0, 0, 220), {} } })));
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
    session.sourceURL = deck;
    session.sourceName = QStringLiteral("deck.pdf");
    session.events = { { 0.0, SessionEvent::slideChanged(0) }, { 8.5, SessionEvent::slideChanged(1) },
        { 12.5, SessionEvent::bookmark(QStringLiteral("Key"), SessionBookmarkCategory::important) },
        { 30.0, SessionEvent::slideChanged(1) } };
    const QString json = QDir(sessions).filePath(QStringLiteral("lesson.json"));
    ASSERT_TRUE(session.write(json));

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(app.log());
    {
        RunningApp handOver(home.environment(), { json });
        ASSERT_TRUE(handOver.started());
        handOver.process().waitForFinished(applicationExitCeilingMs);
    }
    // The launch's own capture panel comes under the tray icon within its first seconds; the
    // windows counted below are the menus and prompts of the replay window, so the launch has
    // settled (its ready check done) before the first click.
    ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
    DesktopProbe probe(home.environment());
    const qint64 pid = app.processId();
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Session Replay") });
        return !windows.isEmpty();
    })) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return app.log().contains(QLatin1String("Quorlin: SessionReplayModel.load done")); }));
    // The window's content from the corner the window manager reports (one point right of it, a
    // title bar of 20 points below it): the stage starts 221 points in; the marks strip runs 62
    // points in from the stage's sides, 62 points above the bottom; the library's first row is
    // 123 points below the reported corner.
    const QRect content = probe.windowRect(windows.first()).translated(-1, -20);
    const int stageLeft = content.left() + 221;
    const int stripFrom = stageLeft + 62;
    const int stripTo = content.left() + content.width() - 62;
    const QPoint mark(int(std::lround(stripFrom + 12.5 / 30.0 * (stripTo - stripFrom))), content.bottom() + 1 - 62);
    const QPoint row(content.left() + 1 + 110, content.top() + 20 + 123);

    auto keys = [&](const QStringList& names) {
        for (const QString& name : names) {
            ASSERT_TRUE(probe.xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), name }));
            QTest::qWait(300);
        }
    };
    // A right click as a user makes one (the pointer comes from beside the point); answers the
    // menu's window once it is on screen.
    auto rightClick = [&](const QPoint& at, const char* step) -> QString {
        const QStringList before = probe.appWindows(pid);
        probe.xdotool({ QStringLiteral("mousemove"), QString::number(at.x() + 9), QString::number(at.y()) });
        EXPECT_TRUE(probe.click(at, 3));
        QString menu;
        QElapsedTimer mapping;
        mapping.start();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            const QStringList added = windowsAdded(before, probe.appWindows(pid));
            menu = added.isEmpty() ? QString() : added.first();
            return !menu.isEmpty();
        })) << step
            << ": no menu\n"
            << qPrintable(app.log());
        if (!menu.isEmpty())
            std::printf("[ menu     ] %s: on screen %lld ms after the click\n", step,
                static_cast<long long>(mapping.elapsed()));
        return menu;
    };
    auto gone = [&](const QString& window) {
        return QuorlinTest::waitUntil([&] { return !probe.appWindows(pid).contains(window); });
    };

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The mark's menu, its one entry by the keyboard, and the prompt it opens cancelled.
        {
            const QStringList before = probe.appWindows(pid);
            const QString menu = rightClick(mark, "bookmark mark");
            ASSERT_FALSE(menu.isEmpty());
            QTest::qWait(300);
            keys({ QStringLiteral("Down"), QStringLiteral("Return") });
            ASSERT_TRUE(gone(menu)) << "the bookmark's menu stays";
            QString prompt;
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                const QStringList added = windowsAdded(before, probe.appWindows(pid));
                prompt = added.isEmpty() ? QString() : added.first();
                return !prompt.isEmpty();
            })) << "no \"Edit bookmark…\" prompt\n"
                << qPrintable(app.log());
            QTest::qWait(300);
            keys({ QStringLiteral("Escape") });
            ASSERT_TRUE(gone(prompt)) << "the prompt stays after Escape";
        }
        // The session row's menu, closed with Escape.
        {
            const QString menu = rightClick(row, "session row");
            ASSERT_FALSE(menu.isEmpty());
            QTest::qWait(300);
            keys({ QStringLiteral("Escape") });
            ASSERT_TRUE(gone(menu)) << "the row's menu stays after Escape";
        }
    }
    // The cancelled prompts changed nothing.
    const auto stored = LectureSession::load(json);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->events, session.events);
}
