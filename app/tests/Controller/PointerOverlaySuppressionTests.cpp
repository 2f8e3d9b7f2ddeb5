#include <QuorlinApp/Controller/PendingCaptureTracker.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Controller/PointerOverlaySuppression.h>

#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <gtest/gtest.h>

#include <FakeOverlaySettings.h>
#include <PlatformModeScope.h>

#include <QGuiApplication>
#include <QScreen>

namespace {
FakeOverlaySettings withHalo()
{
    FakeOverlaySettings settings;
    settings.halo = true;
    return settings;
}
struct QuietZoomSettings : ZoomSettingsProviding {
    qreal zoomFactor() const override { return 2; }
    qreal zoomRadius() const override { return 100; }
};

struct Harness {
    const QuorlinTest::PlatformModeScope fakes { true };
    FakeOverlaySettings overlaySettings = withHalo();
    QuietZoomSettings zoomSettings;
    PerDisplayWindowSet windows;
    PointerOverlaySuppression suppression { windows };
    PendingCaptureTracker pending;
    int lifted = 0;
    int toasts = 0;

    Harness()
        : windows({
            [this](QScreen* s) { return new OverlayWindow(s, &overlaySettings); },
            {},
            [this](QScreen* s) { return new ZoomWindow(s, &zoomSettings); },
            {},
        })
    {
        windows.rebuild(QGuiApplication::screens());
        suppression.onLifted = [this] { ++lifted; };
        pending.showCancelledToast = [this] { ++toasts; };
    }

    bool overlaysShown() const
    {
        for (OverlayWindow* window : windows.overlayWindows()) {
            if (!window->isVisible())
                return false;
        }
        return !windows.overlayWindows().isEmpty();
    }
};
} // namespace

TEST(PointerOverlaySuppression, NestedLeasesShowTheOverlaysAfterTheLastEnd)
{
    Harness h;
    ASSERT_TRUE(h.overlaysShown());
    auto first = h.suppression.beginPointerOverlaySuppression();
    EXPECT_FALSE(h.overlaysShown());
    auto second = h.suppression.beginPointerOverlaySuppression();
    EXPECT_EQ(h.suppression.depth(), 2);
    first.end();
    first.end();
    EXPECT_EQ(h.suppression.depth(), 1) << "a lease returns its level once";
    EXPECT_FALSE(h.overlaysShown());
    second.end();
    EXPECT_EQ(h.suppression.depth(), 0);
    EXPECT_TRUE(h.overlaysShown());
    EXPECT_EQ(h.lifted, 1);
}

TEST(PointerOverlaySuppression, EveryDroppedCaptureGivesTheOverlaysBack)
{
    // The ways a capture can end without its completion: all must return the level.
    struct Case {
        const char* name;
        std::function<void(Harness&)> drop;
    } cases[] = {
        { "Escape cancels an open selection",
            [](Harness& h) { EXPECT_TRUE(h.pending.cancelPendingCapturePreparation()); } },
        { "a second selection replaces the first, which then completes",
            [](Harness& h) {
                h.pending.selectorPresented({}, h.suppression.beginPointerOverlaySuppression());
                EXPECT_EQ(h.suppression.depth(), 1);
                h.pending.selectorFinished().end();
            } },
        { "a second selection that Escape cancels",
            [](Harness& h) {
                h.pending.selectorPresented({}, h.suppression.beginPointerOverlaySuppression());
                EXPECT_TRUE(h.pending.cancelPendingCapturePreparation());
            } },
        { "the selection completes and its work ends the lease",
            [](Harness& h) {
                auto lease = h.pending.selectorFinished();
                EXPECT_EQ(h.suppression.depth(), 1);
                lease.end();
            } },
        { "the completion is dropped with its lease", [](Harness& h) { auto lease = h.pending.selectorFinished(); } },
    };
    for (const Case& c : cases) {
        Harness h;
        int closed = 0;
        h.pending.selectorPresented([&] { ++closed; }, h.suppression.beginPointerOverlaySuppression());
        EXPECT_FALSE(h.overlaysShown()) << c.name;
        c.drop(h);
        EXPECT_EQ(h.suppression.depth(), 0) << c.name;
        EXPECT_TRUE(h.overlaysShown()) << c.name;
        EXPECT_EQ(h.lifted, 1) << c.name;
        EXPECT_LE(closed, 1) << c.name;
        EXPECT_FALSE(h.pending.hasOpenSelector()) << c.name;
    }
}

TEST(PointerOverlaySuppression, EscapeCancelsAVisibleCountdownOnly)
{
    Harness h;
    bool visible = false;
    int cancelled = 0;
    int cleaned = 0;
    h.pending.countdownStarted([&] { return visible; }, [&] { ++cancelled; }, [&] { ++cleaned; },
        h.suppression.beginPointerOverlaySuppression());
    EXPECT_FALSE(h.pending.cancelPendingCapturePreparation()) << "a finished countdown is not cancelled";
    EXPECT_EQ(h.toasts, 0);
    visible = true;
    EXPECT_TRUE(h.pending.cancelPendingCapturePreparation());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(cleaned, 1);
    EXPECT_EQ(h.toasts, 1);
    EXPECT_EQ(h.suppression.depth(), 0);
    EXPECT_TRUE(h.overlaysShown());
    EXPECT_FALSE(h.pending.cancelPendingCapturePreparation()) << "nothing left";
}

TEST(PointerOverlaySuppression, LeasesOutlivingTheSuppressionAreHarmless)
{
    PointerOverlaySuppression::Lease lease;
    {
        Harness h;
        lease = h.suppression.beginPointerOverlaySuppression();
        EXPECT_TRUE(lease.isHeld());
    }
    EXPECT_FALSE(lease.isHeld());
    lease.end();
}
