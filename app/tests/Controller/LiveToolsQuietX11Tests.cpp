// The live tools of the built application, used again and again in one launch as a person uses
// them, with and without a compositing manager: the halo follows the pointer however it moves (a
// move, a drag, a program warping it), the spotlight and the magnifier look and follow the
// pointer on their tenth use as on their first, and nothing repaints while the pointer rests.
// Paints are counted through the application's paint log (QUORLIN_DEBUG_PAINTS=1).
#include "App/DesktopProbe.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

const QColor quietDesktop(0x33, 0x66, 0xaa);
// Since the last key was typed: its caption shows for a while (and repaints as it fades).
QElapsedTimer sinceKey;

// A picture unlike the first is kept beside the test binary with the first, to look at.
void keepPictures(const QString& name, const QImage& first, const QImage& now)
{
    const QString stem = QStringLiteral(QUORLIN_BINARY_DIR "/") + QString(name).replace(u' ', u'-');
    first.save(stem + QStringLiteral("-first.png"));
    now.save(stem + QStringLiteral(".png"));
}

int paints(const QString& log)
{
    return int(log.count(QLatin1String("Quorlin debug: paint ")));
}

// The halo and the loupe stand where the pointer is, give or take a rounding.
constexpr int quietRoundings = 2;

struct QuietDesktop {
    const char* name;
    bool compositing;
};

class LiveToolsQuietX11 : public ::testing::TestWithParam<QuietDesktop> {
protected:
    void SetUp() override
    {
        if (!GetParam().compositing) {
            server_ = std::make_unique<PrivateXServer>();
            ASSERT_TRUE(server_->isRunning());
        }
        ASSERT_TRUE(folder_.isValid());
        environment_ = home_.environment();
        if (server_)
            environment_.insert(QStringLiteral("DISPLAY"), server_->environment().value(QStringLiteral("DISPLAY")));
        environment_.insert(QStringLiteral("QUORLIN_DEBUG_PAINTS"), QStringLiteral("1"));
        probe_ = std::make_unique<DesktopProbe>(environment_);
        ASSERT_TRUE(probe_->run(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), quietDesktop.name() }));
        const QSize size = probe_->displaySize();
        ASSERT_FALSE(size.isEmpty());
        centre_ = QPoint(size.width() / 2, size.height() / 2);
        app_ = std::make_unique<RunningApp>(environment_);
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") >= 1; })) << qPrintable(log());
        // The keys act once they are ours: on a busy machine the grabs come some time after the mode.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log().contains(QLatin1String("HotkeyManager: key grabs applied"));
        })) << qPrintable(log());
        QTest::qWait(800);
    }

    const QString& log() const { return app_->log(); }
    int applied(const char* mode) const
    {
        return int(log().count(QStringLiteral("Quorlin: mode applied mode=%1\n").arg(QLatin1String(mode))));
    }
    QRect halo() const { return probe_->windowNamed(QStringLiteral("^Quorlin Halo$")); }
    QRect loupe() const { return probe_->windowNamed(QStringLiteral("^Quorlin Magnifier$")); }
    // Keys as a person types them; the caption they bring starts fading from here.
    bool type(const QString& keys) const
    {
        sinceKey.start();
        return probe_->type(keys);
    }
    // With the pointer at rest for a while, no live tool paints at all.
    void expectNoPaintWhileStill(const std::string& when)
    {
        // The last move's repaint, a frame of the stream, and the last key's caption gone; on a
        // busy machine the last repaints come late, so the count is first seen to stop.
        QTest::qWait(int(std::max<qint64>(600, 2400 - (sinceKey.isValid() ? sinceKey.elapsed() : 2400))));
        int last = paints(log());
        QuorlinTest::waitUntil([&] {
            QTest::qWait(700);
            const int now = paints(log());
            return std::exchange(last, now) == now;
        });
        const int before = paints(log());
        const qsizetype from = log().size();
        QTest::qWait(1500);
        EXPECT_EQ(paints(log()), before) << when << ": repainted with the pointer still:\n"
                                         << qPrintable(log().mid(from).left(2000));
    }

    std::unique_ptr<PrivateXServer> server_;
    QTemporaryDir folder_;
    AppHome home_;
    QProcessEnvironment environment_;
    std::unique_ptr<DesktopProbe> probe_;
    std::unique_ptr<RunningApp> app_;
    QPoint centre_;
};

} // namespace

// The halo (on by default) keeps up with every way the pointer moves, and rests with it.
TEST_P(LiveToolsQuietX11, TheHaloFollowsEveryMoveAndRestsWithThePointer)
{
    QUORLIN_REQUIRE_X11();
    for (int round = 1; round <= 3; ++round) {
        const std::string at = "round " + std::to_string(round);
        // Warped by another program.
        const QPoint warped = centre_ + QPoint(-200 + 40 * round, -100);
        ASSERT_TRUE(probe_->warp(warped));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), warped, quietRoundings); }))
            << at << ": the halo stayed at " << halo().center().x() << "," << halo().center().y();
        // Its window stands there before it is drawn: on a busy machine the first drawing comes a
        // while later, and a count that has not begun is not a count at rest.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return log().contains(QLatin1String("Quorlin debug: paint HaloWindow"));
        })) << at
            << ": the halo was never drawn";
        expectNoPaintWhileStill(at + ", after a warp");

        // Moved by hand.
        ASSERT_TRUE(probe_->glide(QPoint(6, 3), 30));
        const QPoint moved = probe_->pointer();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), moved, quietRoundings); })) << at;
        expectNoPaintWhileStill(at + ", after a move");

        // Dragged over the desktop.
        ASSERT_TRUE(probe_->glide(QPoint(-5, 4), 30, true));
        const QPoint dropped = probe_->pointer();
        const bool followed = QuorlinTest::waitUntil([&] { return centredNear(halo(), dropped, quietRoundings); });
        if (!followed)
            probe_->screenshot(folder_).save(
                QStringLiteral(QUORLIN_BINARY_DIR "/live-tools-quiet-halo-after-drag.png"));
        EXPECT_TRUE(followed) << at << ": dropped at " << dropped.x() << "," << dropped.y() << ", the halo's window "
                              << halo().center().x() << "," << halo().center().y() << " " << halo().width() << "x"
                              << halo().height() << "\n"
                              << qPrintable(log().right(3000));
        expectNoPaintWhileStill(at + ", after a drag");
    }
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}

// The spotlight, ten times in one launch: dims the desktop away from the pointer and keeps it
// clear around it, follows the pointer, and its tenth picture is its first.
TEST_P(LiveToolsQuietX11, TheSpotlightLooksAndFollowsTheSameOnEveryUse)
{
    QUORLIN_REQUIRE_X11();
    const QPoint far(60, 60);
    // Inside the opening (130 across), clear of the halo (22).
    const QPoint clear(0, 70);
    const QRect around(centre_ - QPoint(150, 150), QSize(300, 300));
    // The desktop as it shows (a compositing manager paints its own background).
    ASSERT_TRUE(probe_->warp(centre_ + QPoint(300, 0)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), centre_ + QPoint(300, 0), quietRoundings); }));
    QImage shot;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !(shot = probe_->screenshot(folder_)).isNull(); }));
    const QColor bare = shot.pixelColor(far);
    ASSERT_LE(colourDistance(shot.pixelColor(centre_ + clear), bare), 6) << "the desktop is not plain";
    QImage first;
    for (int use = 1; use <= 10; ++use) {
        const std::string at = "use " + std::to_string(use);
        ASSERT_TRUE(probe_->warp(centre_));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), centre_, quietRoundings); }))
            << at << ": the halo's window " << halo().center().x() << "," << halo().center().y() << " "
            << halo().width() << "x" << halo().height() << "\n"
            << qPrintable(log().right(6000));
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+s")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("spotlight") == use; })) << qPrintable(log());
        QImage previous;
        const bool shown = QuorlinTest::waitUntil([&] {
            shot = probe_->screenshot(folder_);
            if (shot.isNull())
                return false;
            // Settled: the same picture twice over.
            const QImage opening = shot.copy(around);
            const bool settled = opening == std::exchange(previous, opening);
            return settled && colourDistance(shot.pixelColor(far), bare) > 40
                && colourDistance(shot.pixelColor(centre_ + clear), bare) <= 6;
        });
        if (!shown && !shot.isNull())
            shot.save(
                QStringLiteral(QUORLIN_BINARY_DIR "/spotlight-%1-missing.png").arg(QLatin1String(GetParam().name)));
        ASSERT_TRUE(shown) << at << ": no spotlight around the pointer\n" << qPrintable(log().right(6000));
        if (use == 1) {
            first = shot.copy(around);
        } else if (use == 2 || use == 10) {
            const int differing = differingPixels(shot.copy(around), first);
            EXPECT_LE(differing, around.width() * around.height() / 100) << at << " looks unlike the first";
            if (differing > around.width() * around.height() / 100)
                keepPictures(QStringLiteral("spotlight %1 %2").arg(QLatin1String(GetParam().name)).arg(use), first,
                    shot.copy(around));
        }
        expectNoPaintWhileStill(at);

        // The opening follows the pointer; where it was is dimmed again.
        ASSERT_TRUE(probe_->glide(QPoint(5, 0), 40));
        const QPoint moved = probe_->pointer();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            shot = probe_->screenshot(folder_);
            return !shot.isNull() && colourDistance(shot.pixelColor(moved + clear), bare) <= 6
                && colourDistance(shot.pixelColor(centre_ - QPoint(60, 0)), bare) > 40;
        })) << at
            << ": the spotlight did not follow the pointer";
        expectNoPaintWhileStill(at + ", after a move");

        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+s")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == use + 1; })) << qPrintable(log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = probe_->screenshot(folder_);
            return !shot.isNull() && colourDistance(shot.pixelColor(far), bare) <= 6;
        })) << at
            << ": the dimming stayed after the spotlight went";
    }
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}

// The magnifier, ten times in one launch: its loupe is a window of its own size around the
// pointer, follows it, shows the same picture each time, and rests with the pointer. The halo
// shows at the pointer over the loupe as it shows over the desktop, drawn by the loupe itself:
// the halo's own window stays off the displays while the loupe moves, and is back at the pointer
// once the magnifier is off.
TEST_P(LiveToolsQuietX11, TheMagnifierLooksAndFollowsTheSameOnEveryUse)
{
    QUORLIN_REQUIRE_X11();
    // The desktop as it shows (a compositing manager paints its own background).
    ASSERT_TRUE(probe_->warp(centre_ + QPoint(300, 0)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), centre_ + QPoint(300, 0), quietRoundings); }));
    // Read once the middle of the display shows the same plain desktop as its corner: a window the
    // launch showed there may still be going (its colour, taken for the desktop, was then looked
    // for in vain in the loupe).
    QImage shot;
    const QPoint far(60, 60);
    const bool plain = QuorlinTest::waitUntil([&] {
        shot = probe_->screenshot(folder_);
        return !shot.isNull() && colourDistance(shot.pixelColor(centre_), shot.pixelColor(far)) <= 6;
    });
    ASSERT_TRUE(plain) << "the desktop is not plain: " << qPrintable(shot.pixelColor(centre_).name())
                       << " in the middle, " << qPrintable(shot.pixelColor(far).name())
                       << " in the corner; windows of the application: "
                       << qPrintable(probe_->appWindows(app_->process().processId()).join(QLatin1String(", ")));
    const QColor bare = shot.pixelColor(centre_);
    const QRect display(QPoint(0, 0), probe_->displaySize());
    // The halo's middle over the plain desktop, as its own window shows it with a compositing
    // manager (without one, that window shows only its ring; the loupe, opaque, shows it whole).
    ASSERT_TRUE(probe_->warp(centre_));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), centre_, quietRoundings); }));
    QColor haloOverDesktop;
    if (GetParam().compositing) {
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = probe_->screenshot(folder_);
            haloOverDesktop = shot.isNull() ? QColor() : shot.pixelColor(centre_ + QPoint(2, 2));
            return haloOverDesktop.isValid() && colourDistance(haloOverDesktop, bare) > 24;
        })) << "no halo at the pointer: "
            << qPrintable(haloOverDesktop.name());
    }
    // The halo at `point` over the loupe, whose middle shows the plain desktop magnified.
    const auto haloShownAt = [&](const QPoint& point) {
        shot = probe_->screenshot(folder_);
        if (shot.isNull() || halo().intersects(display))
            return false;
        const QColor middle = shot.pixelColor(point + QPoint(2, 2));
        return haloOverDesktop.isValid() ? colourDistance(middle, haloOverDesktop) <= 12
                                         : colourDistance(middle, bare) > 24;
    };
    QImage first;
    QSize firstSize;
    for (int use = 1; use <= 10; ++use) {
        const std::string at = "use " + std::to_string(use);
        ASSERT_TRUE(probe_->warp(centre_));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), centre_, quietRoundings); })) << at;
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+z")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("zoom") == use; })) << qPrintable(log());
        // The loupe once the first picture came (the box that says it is coming is wider).
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QRect shown = loupe();
            return centredNear(shown, centre_, quietRoundings) && shown.width() < 400;
        })) << at
            << ": no loupe of its own size around the pointer, but " << loupe().width() << " wide";
        const QRect window = loupe();
        // The loupe's rim is white, around the magnified desktop.
        int white = 0;
        QColor magnified;
        QImage previous;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = probe_->screenshot(folder_);
            if (shot.isNull())
                return false;
            white = 0;
            for (int x = window.left(); x <= window.right(); ++x) {
                const QColor c = shot.pixelColor(x, window.center().y());
                white += c.red() > 230 && c.green() > 230 && c.blue() > 230 ? 1 : 0;
            }
            magnified = shot.pixelColor(centre_ + QPoint(-60, -40));
            // Settled: the same picture twice over (the first frames may still come in).
            const QImage loupePicture = shot.copy(window);
            const bool settled = loupePicture == std::exchange(previous, loupePicture);
            return settled && white >= 2
                && (colourDistance(magnified, quietDesktop) <= 12 || colourDistance(magnified, bare) <= 12);
        })) << at
            << ": the loupe shows no rim around the desktop: " << white << " white on its middle row, "
            << qPrintable(magnified.name()) << " inside, the desktop " << qPrintable(bare.name());
        if (use == 1) {
            first = shot.copy(window);
            firstSize = window.size();
        } else if (use == 2 || use == 10) {
            EXPECT_EQ(window.size(), firstSize) << at;
            const int differing = differingPixels(shot.copy(window), first);
            EXPECT_LE(differing, window.width() * window.height() / 100) << at << " looks unlike the first";
            if (differing > window.width() * window.height() / 100)
                keepPictures(QStringLiteral("magnifier %1 %2").arg(QLatin1String(GetParam().name)).arg(use), first,
                    shot.copy(window));
        }
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return haloShownAt(centre_); }))
            << at << ": over the loupe " << qPrintable(shot.pixelColor(centre_ + QPoint(2, 2)).name())
            << " at the pointer, the halo " << qPrintable(haloOverDesktop.name()) << "; the halo's window at "
            << halo().x() << "," << halo().y();
        expectNoPaintWhileStill(at);

        ASSERT_TRUE(probe_->glide(QPoint(4, 2), 40));
        const QPoint moved = probe_->pointer();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(loupe(), moved, quietRoundings); }))
            << at << ": the loupe stayed at " << loupe().center().x() << "," << loupe().center().y();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return haloShownAt(moved); }))
            << at << ": after a move, over the loupe " << qPrintable(shot.pixelColor(moved + QPoint(2, 2)).name())
            << " at the pointer; the halo's window at " << halo().x() << "," << halo().y();
        expectNoPaintWhileStill(at + ", after a move");

        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+z")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == use + 1; })) << qPrintable(log());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return loupe().isEmpty(); })) << at << ": the loupe stayed";
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), moved, quietRoundings); }))
            << at << ": the halo's window did not come back to the pointer, but is at " << halo().center().x() << ","
            << halo().center().y();
    }
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}

// The magnifier used and put away, then a recording of a few seconds, stopped, and the trim editor
// it opens closed again, twice in one launch: the loupe's window stays off the display all along
// after the magnifier went (a window of ours shown again for the recording, blank, would stay as
// a black square where the loupe last was until the magnifier came and went once more).
TEST_P(LiveToolsQuietX11, NoLoupeOutlivesTheMagnifierThroughARecordingAndItsEditor)
{
    QUORLIN_REQUIRE_X11();
    const QPoint far(60, 60);
    const auto count = [&](const char* line) { return int(log().count(QLatin1String(line))); };
    for (int round = 1; round <= 2; ++round) {
        const std::string at = "round " + std::to_string(round);
        const QPoint spot = centre_ + QPoint(-260 + 80 * round, -120);
        ASSERT_TRUE(probe_->warp(spot));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(halo(), spot, quietRoundings); })) << at;
        // The magnifier on, moved a little, and off.
        const int zoomsBefore = applied("zoom");
        const int nonesBefore = applied("none");
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+z")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("zoom") == zoomsBefore + 1; })) << qPrintable(log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QRect shown = loupe();
            return centredNear(shown, spot, quietRoundings) && shown.width() < 400;
        })) << at << ": no loupe around the pointer:" << probe_->describeWindowsNamed(QStringLiteral("^Quorlin Magnifier$"));
        ASSERT_TRUE(probe_->glide(QPoint(3, 2), 20));
        const QPoint moved = probe_->pointer();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return centredNear(loupe(), moved, quietRoundings); })) << at;
        const QRect lastLoupe = loupe();
        pauseAsAPersonDoes();
        ASSERT_TRUE(type(QStringLiteral("ctrl+shift+z")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return applied("none") == nonesBefore + 1; })) << qPrintable(log());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return loupe().isEmpty(); })) << at << ": the loupe stayed";

        // A recording of the whole display: the selector, a click on the desktop, the countdown.
        const QPoint desktop = centre_ + QPoint(320, 220);
        ASSERT_TRUE(probe_->warp(desktop));
        ASSERT_TRUE(type(QStringLiteral("alt+shift+r")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return count("Quorlin Recording: selecting region") == round;
        })) << qPrintable(log().right(3000));
        // The selector takes clicks once it shows.
        QTest::qWait(800);
        ASSERT_TRUE(probe_->click(desktop, 1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return count("Quorlin Recording: state recording=1") == round; }))
            << at << ": no recording\n"
            << qPrintable(log().right(3000));
        QTest::qWait(3000);
        pauseAsAPersonDoes();
        ASSERT_TRUE(type(QStringLiteral("alt+shift+r")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return count("Quorlin Recording: finished file=") == round; }))
            << at << ": the recording did not end\n"
            << qPrintable(log().right(3000));
        // Its trim editor opens; Escape closes it.
        const QString editor = QStringLiteral("^Quorlin Recording .*[.]mp4$");
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !probe_->windowNamed(editor).isEmpty(); }))
            << at << ": no trim editor:" << probe_->describeWindowsNamed(editor) << "\n"
            << qPrintable(log().right(3000));
        QTest::qWait(800);
        ASSERT_TRUE(type(QStringLiteral("Escape")));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return probe_->windowNamed(editor).isEmpty(); }))
            << at << ": the trim editor stayed";

        // No window of the magnifier on the display (a window put away blank shows black wherever
        // it was left: where the loupe was, or where its box shows in the middle), and the desktop
        // shows in both places, now and a while later.
        const auto shownMagnifiers = [&] {
            QList<QRect> shown;
            for (const QString& window : probe_->visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Magnifier$") })) {
                const QRect rect = probe_->windowRect(window);
                // An idle loupe is a pixel in its display's corner.
                if (rect.width() > 4 || rect.height() > 4)
                    shown.append(rect);
            }
            return shown;
        };
        for (const int later : { 0, 1500 }) {
            QTest::qWait(later);
            EXPECT_TRUE(shownMagnifiers().isEmpty())
                << at << ", " << later << " ms after the editor closed: magnifier windows"
                << probe_->describeWindowsNamed(QStringLiteral("^Quorlin Magnifier$"));
            QImage shot;
            QColor there;
            QPoint where;
            const bool clear = QuorlinTest::waitUntil([&] {
                shot = probe_->screenshot(folder_);
                if (shot.isNull())
                    return false;
                for (const QPoint& point : { lastLoupe.center(), centre_ }) {
                    where = point;
                    there = shot.pixelColor(point);
                    if (colourDistance(there, shot.pixelColor(far)) > 6)
                        return false;
                }
                return true;
            });
            if (!clear && !shot.isNull())
                shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/loupe-after-recording-%1.png")
                              .arg(QLatin1String(GetParam().name)));
            EXPECT_TRUE(clear) << at << ": " << qPrintable(there.name()) << " at " << where.x() << "," << where.y()
                               << ", the desktop " << qPrintable(shot.isNull() ? QString() : shot.pixelColor(far).name());
        }
    }
    EXPECT_EQ(app_->process().state(), QProcess::Running) << qPrintable(log());
}

INSTANTIATE_TEST_SUITE_P(Desktops, LiveToolsQuietX11,
    ::testing::Values(QuietDesktop { "compositing", true }, QuietDesktop { "bare", false }),
    [](const ::testing::TestParamInfo<QuietDesktop>& info) { return std::string(info.param.name); });
