// The preferences on a real X server: a shortcut another client holds is reported on the
// Shortcuts page, and the spotlight's radius set on its page is what the spotlight then shows.
#include "../App/DesktopProbe.h"
#include "PreferencesTestSupport.h"
#include "X11Keycodes.h"

#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Preferences/Pages/ShortcutConflictNote.h>
#include <QuorlinApp/Preferences/Pages/ShortcutsTab.h>
#include <QuorlinApp/Preferences/PreferencesSidebar.h>
#include <QuorlinApp/Preferences/PreferencesView.h>
#include <QuorlinApp/Preferences/PreferencesWindowHost.h>

#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinPlatform/Input/GlobalInputMonitor.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

// X keycodes (evdev + 8) and core modifier masks.
using namespace X11Test::Keycodes;
constexpr int shiftMask = 1;
constexpr int controlMask = 4;

bool moveTo(const QPoint& point)
{
    return xdotool({ QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()) });
}

bool clickPoint(const QPoint& point)
{
    return moveTo(point) && xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

int gray(const QImage& image, const QPoint& point)
{
    return qGray(image.pixel(point));
}

} // namespace

TEST(ShortcutsPageX11, ACombinationAnotherClientHoldsIsReportedUnderItsRow)
{
    QUORLIN_REQUIRE_X11();
    X11Test::KeyGrabHolder other(zKey, controlMask | shiftMask);
    ASSERT_TRUE(other.isHeld());
    HotkeyRegistry registry;
    HotkeyManager hotkeys(GlobalInputMonitor::create(), registry);
    hotkeys.start();
    ShortcutsTab page(QuorlinEdition::combo, &hotkeys);
    page.show();
    const HotkeyKeyCombo zoom = keyCombo(GlobalModeShortcut::zoom);
    const auto shownFor = [&page] {
        QList<HotkeyKeyCombo> combos;
        for (ShortcutConflictNote* note : page.findChildren<ShortcutConflictNote*>()) {
            if (note->isVisible())
                combos << note->combo();
        }
        return combos;
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return shownFor() == QList<HotkeyKeyCombo> { zoom }; }))
        << shownFor().size();
    hotkeys.stop();
}

TEST(PreferencesX11, SpotlightRadiusAtItsEndLightsAFourHundredPointCircle)
{
    QUORLIN_REQUIRE_X11();
    // A white desktop, so the dimming shows.
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    QPalette white = backdrop.palette();
    white.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(white);
    backdrop.setWindowFlag(Qt::FramelessWindowHint);
    QScreen* screen = QGuiApplication::primaryScreen();
    backdrop.setGeometry(screen->geometry());
    backdrop.show();

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    delegate.openPreferences();
    PreferencesWindowHost* host = delegate.preferences();
    ASSERT_TRUE(host && host->view());
    QWidget* window = host->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, QuorlinTest::loadedMachineCeilingMs));
    QTest::qWait(300);

    // The user picks the Spotlight page in the sidebar.
    QAbstractButton* row = host->view()->sidebar()->row(PreferencesTab::spotlight);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(clickPoint(row->mapToGlobal(row->rect().center())));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return host->view()->shownTab() == PreferencesTab::spotlight; }));

    // … and drags the Radius slider's knob past its right end.
    auto* slider = host->view()->currentPage()->findChild<QWidget*>(QStringLiteral("SpotlightRadiusSlider"));
    ASSERT_NE(slider, nullptr);
    QSlider* track = slider->findChild<QSlider*>();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return track->isVisible(); }));
    QStyleOptionSlider option;
    option.initFrom(track);
    option.orientation = Qt::Horizontal;
    option.minimum = track->minimum();
    option.maximum = track->maximum();
    option.sliderPosition = track->value();
    option.sliderValue = track->value();
    const QRect knob = track->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, track);
    const QPoint from = track->mapToGlobal(knob.center());
    const QPoint to = track->mapToGlobal(QPoint(track->width() + 60, knob.center().y()));
    ASSERT_TRUE(moveTo(from));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }));
    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE(moveTo(from + (to - from) * step / 10));
    ASSERT_TRUE(xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.settings()->spotlightRadius() == 400.0; }))
        << delegate.settings()->spotlightRadius();
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("spotlightRadius")).toDouble(), 400.0);

    // The window closes; Ctrl+Shift+S brings the spotlight up around the pointer, twice.
    window->close();
    const QPoint centre = screen->geometry().center();
    ASSERT_TRUE(moveTo(centre));
    QTest::qWait(200);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey, shiftKey }, sKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.settings()->mode() == OverlayMode::spotlight; }))
            << "round " << round;
        ASSERT_TRUE(moveTo(centre + QPoint(1, 0)));
        ASSERT_TRUE(moveTo(centre));
        QImage shot;
        // Within 400 of the pointer the desktop stays white; beyond it is dimmed.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = screen->grabWindow(0).toImage();
            return gray(shot, centre + QPoint(0, -420)) < 200;
        }));
        shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/preferences-spotlight-400-x11.png"));
        for (const QPoint offset : { QPoint(0, -385), QPoint(385, 0), QPoint(-385, 0), QPoint(0, 300) })
            EXPECT_GT(gray(shot, centre + offset), 240) << offset.x() << "," << offset.y();
        for (const QPoint offset : { QPoint(0, -420), QPoint(420, 0), QPoint(-420, 0), QPoint(600, 400) })
            EXPECT_LT(gray(shot, centre + offset), 200) << offset.x() << "," << offset.y();
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey, shiftKey }, sKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.settings()->mode() == OverlayMode::none; }));
    }
    delegate.applicationWillTerminate();
}
