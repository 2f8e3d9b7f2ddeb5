#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>

#include <FakeOverlaySettings.h>
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

TEST(OverlayWindowX11, ShowsOverEverythingWithoutTakingClicksOrTheFocus)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());

    FakeOverlaySettings settings;
    OverlayWindow overlay(QGuiApplication::primaryScreen(), &settings);
    // Something to draw before it shows: an overlay with nothing to draw leaves the screen a
    // second after it came, which on a busy machine can be before the server first showed it.
    overlay.setSpotlightActive(true);
    overlay.updateCursor(overlay.targetFrame().center());
    overlay.displayKeyPress(HotkeyKeyPress { { "Ctrl", "S" }, true });
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, QuorlinTest::loadedMachineCeilingMs));
    QCoreApplication::processEvents();

    // A click over the probe reaches the probe through the overlay; keys still go to the probe.
    const QPoint target = probe.centreOnRoot();
    ASSERT_TRUE(X11Test::movePointerTo(target.x(), target.y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    EXPECT_EQ(probe.nextButtonPress(), std::optional<int>(1));
    EXPECT_TRUE(probe.hasFocus());
    ASSERT_TRUE(X11Test::sendKeyCombination({}, 38));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(38));
    EXPECT_TRUE(overlay.overlayView()->compositing()); // the test server runs a compositing manager
}
