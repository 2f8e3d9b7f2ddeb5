// The tray icon's menu over the drawing and presenting tools and over a screen recording's
// controls, used as a teacher does on a real X server with its window manager and tray, several
// times in one launch: while it is open it lies above every window of ours and takes the keys typed
// at it (a tool key changes no tool, the recording's pause key leaves the recording running);
// however it closes (Escape, a click elsewhere, a command) every window that was shown before is
// shown again in its place, the preferences chosen in it open above the tools, and the mode goes on
// working after.
#include "DesktopProbe.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace X11Test::Keycodes;

// The application's windows the server shows, each with its place (the halo, which follows the
// pointer, left out).
QMap<QString, QRect> shownWindows(const DesktopProbe& probe, qint64 pid)
{
    QMap<QString, QRect> shown;
    for (const QString& window : probe.appWindows(pid))
        shown.insert(window, probe.windowRect(window));
    return shown;
}

// The windows of `before` that are not shown now in the same place, for messages.
QStringList notBack(const QMap<QString, QRect>& before, const QMap<QString, QRect>& now, const DesktopProbe& probe)
{
    QStringList missing;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (now.value(it.key()) == it.value())
            continue;
        const auto place = [](const QRect& rect) {
            return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        };
        missing << QStringLiteral("%1 \"%2\" %3 (now %4)")
                       .arg(it.key(), probe.windowName(it.key()).value_or(QString()), place(it.value()),
                           now.contains(it.key()) ? place(now.value(it.key())) : QStringLiteral("not shown"));
    }
    return missing;
}

// A picture of the screen kept beside the test program under `name` (written whole or not at
// all), for a failed check's message: where it went.
std::string keptPicture(const QImage& screen, const QString& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString path = QStringLiteral(QUORLIN_BINARY_DIR "/%1-%2.png")
                             .arg(QString::fromLatin1(test ? test->name() : "tray-menu"), name);
    QSaveFile file(path);
    if (screen.isNull() || !file.open(QIODevice::WriteOnly) || !screen.save(&file, "PNG") || !file.commit())
        return "no picture of the screen";
    return path.toStdString();
}

// The screen as it is now, kept so.
std::string keptScreen(const DesktopProbe& probe, const QString& name)
{
    QTemporaryDir folder;
    return keptPicture(probe.screenshot(folder), name);
}

// The pictures of the windows that do not cover a whole display (the bars, the palette, the
// stage's chrome): what a tool key would change. The recording's controls are left out: their clock
// and pulse move on their own.
QMap<QString, QImage> toolPictures(const DesktopProbe& probe, const QMap<QString, QRect>& windows,
    const QList<QRect>& displays, QImage* wholeScreen = nullptr)
{
    QTemporaryDir folder;
    const QImage screen = probe.screenshot(folder);
    if (wholeScreen)
        *wholeScreen = screen;
    QMap<QString, QImage> pictures;
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        if (!displays.contains(it.value()) && !it.value().isEmpty()
            && probe.windowName(it.key()) != QStringLiteral("Quorlin Recording"))
            pictures.insert(it.key(), screen.copy(it.value()));
    }
    return pictures;
}

// How the menu is closed.
enum class Closing { escape, clickElsewhere, toolKeyThenEscape, preferences };

const char* describe(Closing closing)
{
    switch (closing) {
    case Closing::escape:
        return "Escape";
    case Closing::clickElsewhere:
        return "a click elsewhere";
    case Closing::toolKeyThenEscape:
        return "a tool key, then Escape";
    case Closing::preferences:
        return "\"Preferences...\"";
    }
    return "";
}

// The same, as a part of a file's name.
QString fileNamePart(Closing closing)
{
    QString part = QString::fromLatin1(describe(closing)).toLower();
    part.replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-"));
    return part;
}
} // namespace

// Drawing, presenting, then recording the screen: in each the menu opened from the tray icon and
// closed in each of the ways a teacher closes it.
static void useTheMenuWhileDrawingPresentingAndRecording()
{
    X11Test::SplitMonitors monitors(QStringLiteral("TRAYMENU"));
    ASSERT_TRUE(monitors.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    QScreen* left = QGuiApplication::screens().at(0);
    QScreen* right = QGuiApplication::screens().at(1);
    if (left->geometry().x() > right->geometry().x())
        std::swap(left, right);
    const QList<QRect> displays { left->geometry(), right->geometry() };

    // The tray lies at the right end of the top edge: the right display is the teacher's (control)
    // one, the left the audience's. The palette keeps its look while idle, so that its picture
    // tells its state. A recording starts on the display under the pointer after a short
    // countdown, without a microphone.
    AppHome home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"presenterDisplayID": %1, "controlDisplayID": %2,
        "drawingToolbarIdleTransparencyEnabled": false, "recordingAudioDeviceUID": null,
        "recordingAudioDeviceInitialized": true, "recordingCountdownSeconds": 2, "recordingMaxFPS": 30,
        "recordingRegionEnabled": false})")
                                       .arg(DisplayIdentity::displayID(left))
                                       .arg(DisplayIdentity::displayID(right))
                                       .toUtf8()));
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(log);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    const DesktopProbe probe(home.environment());
    const qint64 pid = app.processId();
    std::optional<QRect> icon;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(pid)).has_value(); }));
    ASSERT_TRUE(right->geometry().contains(icon->center()));
    const QPoint elsewhere = right->geometry().center() + QPoint(0, 120);

    // Each begins and ends with its shortcut. `ownKey` is a key of the mode typed at the open menu,
    // which must not act; a mode whose key writes `ownKeyActed` when it acts is checked by that line
    // (the others by their pictures), and its key acts again once the menu's command is done.
    const struct {
        const char* name;
        QList<int> modifiers;
        int key;
        const char* applied;
        const char* ended;
        const char* ownKey;
        const char* ownKeyActed;
    } modes[] = {
        { "drawing", { controlKey, shiftKey }, dKey, "Quorlin: mode applied mode=draw",
            "Quorlin: mode applied mode=none", "e", nullptr },
        { "presenting", { controlKey, shiftKey }, pKey, "Quorlin: mode applied mode=presentation",
            "Quorlin: mode applied mode=none", "e", nullptr },
        // The recording's controls hang at the top right of the display, where the menu opens; its
        // pause key begins with Alt, which a menu takes for a sign to close.
        { "recording", { altKey, shiftKey }, rKey, "Quorlin Recording: state recording=1",
            "Quorlin Recording: state recording=0", "alt+shift+space", "Quorlin Recording: paused=" },
    };
    // The menu's height without a recording's controls, which come above "Preferences...".
    std::optional<int> plainMenuHeight;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        X11Test::movePointerTo(right->geometry().center().x(), right->geometry().center().y());
        pauseAsAPersonDoes();
        const qsizetype appliedBefore = log.count(QLatin1String(mode.applied));
        const qsizetype endedBefore = log.count(QLatin1String(mode.ended));
        ASSERT_TRUE(X11Test::sendKeyCombination(mode.modifiers, mode.key));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return log.count(QLatin1String(mode.applied)) > appliedBefore; }))
            << qPrintable(log);
        // What the mode shows, once it has stayed the same for a second and a half.
        const std::optional<QStringList> settled = settledWindows([&] {
            QStringList described;
            const QMap<QString, QRect> shown = shownWindows(probe, pid);
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                described << it.key() + QLatin1Char(' ') + QString::number(it.value().x()) + QLatin1Char(',')
                        + QString::number(it.value().y()) + QLatin1Char(' ') + QString::number(it.value().width())
                        + QLatin1Char('x') + QString::number(it.value().height());
            return described;
        });
        ASSERT_TRUE(settled.has_value());
        // The bars, the palette and the stage's chrome: the windows over a whole display (the
        // canvases, the stage, the pointer's overlay that comes and goes with a click) stay
        // out of the comparison.
        const auto toolWindows = [&] {
            QMap<QString, QRect> tools = shownWindows(probe, pid);
            // The tray icon, whose mascot follows the pointer, neither.
            tools.removeIf(
                [&](const auto& window) { return displays.contains(window.value()) || window.value() == *icon; });
            return tools;
        };
        // And what they show, once it too has stayed the same for a second: on a busy machine a
        // window of ours is mapped some time before it is first painted and laid out to its
        // label's width, and a picture taken before that is not what the menu must leave.
        QMap<QString, QRect> before;
        QImage screenBefore;
        QMap<QString, QImage> picturesBefore;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QMap<QString, QRect> first = toolWindows();
            const QMap<QString, QImage> firstPictures = toolPictures(probe, first, displays);
            QTest::qWait(1000);
            before = toolWindows();
            picturesBefore = toolPictures(probe, before, displays, &screenBefore);
            if (before != first)
                return false;
            for (auto it = picturesBefore.cbegin(); it != picturesBefore.cend(); ++it) {
                if (differingPixels(firstPictures.value(it.key()), it.value())
                    > it.value().width() * it.value().height() / 50)
                    return false;
            }
            return true;
        })) << "the tools kept changing";
        ASSERT_FALSE(before.isEmpty());
        if (!mode.ownKeyActed) {
            ASSERT_FALSE(picturesBefore.isEmpty()) << "no bar or chrome shown";
        }

        for (const Closing closing :
            { Closing::escape, Closing::clickElsewhere, Closing::toolKeyThenEscape, Closing::preferences }) {
            SCOPED_TRACE(describe(closing));
            const qsizetype actedBefore = mode.ownKeyActed ? log.count(QLatin1String(mode.ownKeyActed)) : 0;
            const QStringList listed = probe.appWindows(pid);
            ASSERT_TRUE(probe.click(icon->center(), 3));
            QString menu;
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                for (const QString& window : windowsAdded(listed, probe.appWindows(pid))) {
                    // Hung under the icon (a click's ring or a key caption that comes
                    // meanwhile lies elsewhere).
                    const QRect rect = probe.windowRect(window);
                    if (!rect.isEmpty() && !displays.contains(rect) && rect.top() > icon->top()
                        && rect.top() <= icon->bottom() + 40 && rect.height() > icon->height() * 3)
                        menu = window;
                }
                return !menu.isEmpty();
            })) << "no menu\n"
                << qPrintable(log);
            const QRect menuRect = probe.windowRect(menu);
            if (!plainMenuHeight && !mode.ownKeyActed)
                plainMenuHeight = menuRect.height();
            // Above every window of ours that is still shown.
            for (const QString& window : probe.appWindows(pid)) {
                if (window != menu) {
                    EXPECT_EQ(probe.isAbove(menu, window), std::optional<bool>(true))
                        << "the menu lies under " << qPrintable(probe.windowName(window).value_or(window)) << " at "
                        << probe.windowRect(window).x() << "," << probe.windowRect(window).y() << " "
                        << probe.windowRect(window).width() << "x" << probe.windowRect(window).height();
                }
            }
            pauseAsAPersonDoes();
            switch (closing) {
            case Closing::escape:
                ASSERT_TRUE(probe.type(QStringLiteral("Escape")));
                break;
            case Closing::clickElsewhere:
                ASSERT_TRUE(probe.click(elsewhere, 1));
                break;
            case Closing::toolKeyThenEscape:
                ASSERT_TRUE(probe.type(QString::fromLatin1(mode.ownKey)));
                pauseAsAPersonDoes();
                ASSERT_TRUE(probe.type(QStringLiteral("Escape")));
                break;
            case Closing::preferences:
                ASSERT_TRUE(plainMenuHeight.has_value());
                ASSERT_TRUE(probe.click(
                    QPoint(menuRect.center().x(), menuRect.top() + 12 + menuRect.height() - *plainMenuHeight), 1));
                break;
            }
            // Each tool looks as it did (a key typed went to the menu), once it has painted again.
            const auto expectToolsAsBefore = [&] {
                // The pointer's glow away from the tools.
                X11Test::movePointerTo(elsewhere.x(), elsewhere.y());
                QStringList changed;
                EXPECT_TRUE(
                    QuorlinTest::waitUntil([&] {
                        changed.clear();
                        const QMap<QString, QImage> pictures = toolPictures(probe, before, displays);
                        for (auto it = picturesBefore.cbegin(); it != picturesBefore.cend(); ++it) {
                            const QImage& picture = it.value();
                            if (differingPixels(picture, pictures.value(it.key()))
                                > picture.width() * picture.height() / 50) {
                                changed << probe.windowName(it.key()).value_or(it.key()) + QLatin1Char(' ')
                                        + QString::number(before.value(it.key()).x()) + QLatin1Char(',')
                                        + QString::number(before.value(it.key()).y()) + QLatin1Char(' ')
                                        + QString::number(picture.width()) + QLatin1Char('x')
                                        + QString::number(picture.height());
                            }
                        }
                        return changed.isEmpty();
                    }))
                    << "changed: " << qPrintable(changed.join(QStringLiteral(", "))) << "\nthe screen before the menu: "
                    << keptPicture(screenBefore, QStringLiteral("%1-before").arg(QLatin1String(mode.name)))
                    << ", after: "
                    << keptScreen(probe, QStringLiteral("%1-%2-changed").arg(QLatin1String(mode.name), fileNamePart(closing)));
            };
            QMap<QString, QRect> now;
            EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                now = shownWindows(probe, pid);
                return !now.contains(menu) && notBack(before, now, probe).isEmpty();
            })) << "not back: "
                << qPrintable(notBack(before, now, probe).join(QStringLiteral("; "))) << "\n"
                << "the screen: "
                << keptScreen(probe, QStringLiteral("%1-%2-not-back").arg(QLatin1String(mode.name), fileNamePart(closing)))
                << "\n"
                << qPrintable(log);
            EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
            // The mode goes on, and no key typed at the menu acted in it.
            EXPECT_EQ(log.count(QLatin1String(mode.ended)), endedBefore) << qPrintable(log);
            if (mode.ownKeyActed) {
                EXPECT_EQ(log.count(QLatin1String(mode.ownKeyActed)), actedBefore) << qPrintable(log);
            }
            if (closing != Closing::preferences)
                expectToolsAsBefore();

            if (closing == Closing::preferences) {
                QStringList preferences;
                ASSERT_TRUE(
                    QuorlinTest::waitUntil([&] {
                        preferences = probe.visibleWindows(
                            { QStringLiteral("--name"), QStringLiteral("^Quorlin Preferences$") });
                        return preferences.size() == 1;
                    }))
                    << qPrintable(log);
                // Above every tool it covers, once the window manager has put it in its place.
                const QRect shownAt = probe.windowRect(preferences.first());
                QStringList under;
                EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                    under.clear();
                    for (auto it = before.cbegin(); it != before.cend(); ++it) {
                        if (!displays.contains(it.value()) && it.value().intersects(shownAt)
                            && probe.isAbove(preferences.first(), it.key()) != std::optional<bool>(true))
                            under << probe.windowName(it.key()).value_or(it.key());
                    }
                    return under.isEmpty();
                })) << "the preferences lie under "
                    << qPrintable(under.join(QStringLiteral(", ")));
                // Closed as a user closes a window; the tools stay.
                ASSERT_TRUE(probe.type(QStringLiteral("alt+F4")));
                ASSERT_TRUE(
                    QuorlinTest::waitUntil([&] {
                        return probe
                            .visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Preferences$") })
                            .isEmpty();
                    }));
                EXPECT_TRUE(notBack(before, shownWindows(probe, pid), probe).isEmpty());
                expectToolsAsBefore();
                // The mode's own key acts again (a recording pauses, then resumes).
                if (mode.ownKeyActed) {
                    for (int press = 1; press <= 2; ++press) {
                        ASSERT_TRUE(probe.type(QString::fromLatin1(mode.ownKey)));
                        EXPECT_TRUE(QuorlinTest::waitUntil(
                            [&] { return log.count(QLatin1String(mode.ownKeyActed)) == actedBefore + press; }))
                            << qPrintable(log);
                        pauseAsAPersonDoes();
                    }
                }
            }
        }

        // The mode ends by its key, ready for the next.
        X11Test::movePointerTo(right->geometry().center().x(), right->geometry().center().y());
        pauseAsAPersonDoes();
        ASSERT_TRUE(X11Test::sendKeyCombination(mode.modifiers, mode.key));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return log.count(QLatin1String(mode.ended)) > endedBefore; }))
            << qPrintable(log);
    }
    EXPECT_TRUE(app.quit());
}

TEST(TrayMenuOverToolsX11, EveryToolComesBackHoweverTheMenuClosesWhileDrawingPresentingAndRecording)
{
    QUORLIN_REQUIRE_X11();
    useTheMenuWhileDrawingPresentingAndRecording();
}

// Without a compositing manager the menu, the tools and the stage are plain windows stacked by
// the server alone.
TEST(TrayMenuOverToolsX11, EveryToolComesBackWithoutACompositor)
{
    QUORLIN_REQUIRE_X11();
    const NoCompositor noCompositor;
    ASSERT_TRUE(noCompositor.isGone());
    useTheMenuWhileDrawingPresentingAndRecording();
}
