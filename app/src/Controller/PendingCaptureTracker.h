#pragma once

#include <QuorlinApp/Controller/PointerOverlaySuppression.h>

#include <functional>
#include <optional>

// The capture preparations Escape may drop: the region selection open on the displays and a
// running capture or recording countdown. Each holds the pointer-overlay lease its command took,
// so dropping one (Escape, or a newer selection replacing it) always gives the overlays back.
// GUI thread only.
class PendingCaptureTracker {
public:
    // Called when something was cancelled through cancelPendingCapturePreparation(): the
    // "Cancelled" toast. A countdown also runs its own cleanup first.
    std::function<void()> showCancelledToast;
    // Something became pending or stopped being pending.
    std::function<void()> onChanged;

    // A selection is now open; `close` orders its windows out without running their completion.
    // A selection open before is closed and its lease returned.
    void selectorPresented(std::function<void()> close, PointerOverlaySuppression::Lease lease);
    // The selection produced its first result: it is no longer pending. Its lease goes back to the
    // caller, whose completion ends it when its work is over.
    PointerOverlaySuppression::Lease selectorFinished();
    bool hasOpenSelector() const { return selector_.has_value(); }
    // An open selection or a countdown.
    bool hasPendingPreparation() const { return selector_.has_value() || countdown_.has_value(); }

    // A countdown runs. `isVisible` tells whether it still counts on screen; `cancel` stops it so
    // that its finish action never runs; `cleanup` undoes what the command prepared (the recording
    // effects and tool windows).
    void countdownStarted(std::function<bool()> isVisible, std::function<void()> cancel, std::function<void()> cleanup,
        PointerOverlaySuppression::Lease lease = {});
    PointerOverlaySuppression::Lease countdownFinished();

    // Drops an open selection and a visible countdown; answers whether anything was dropped (and
    // then shows the "Cancelled" toast once).
    bool cancelPendingCapturePreparation();

private:
    void changed();

    struct Selector {
        std::function<void()> close;
        PointerOverlaySuppression::Lease lease;
    };
    struct Countdown {
        std::function<bool()> isVisible;
        std::function<void()> cancel;
        std::function<void()> cleanup;
        PointerOverlaySuppression::Lease lease;
    };
    std::optional<Selector> selector_;
    std::optional<Countdown> countdown_;
};
