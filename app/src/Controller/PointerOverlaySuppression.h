#pragma once

#include <functional>
#include <memory>

class PerDisplayWindowSet;

// Keeps the pointer overlays and the magnifiers out of sight while captures and selections are
// under way. Each capture holds one lease; the depth is the number of leases held. The first
// lease clears and hides the overlays and magnifiers; returning the last one brings the overlays
// back and runs `onLifted` (the controller re-applies its mode there, which shows the magnifiers
// again where the mode wants them).
//
// A lease returns its level exactly once: when its holder ends it, or when the lease is destroyed
// with the capture that held it (a selector replaced by a newer one, a capture dropped by Escape,
// a countdown cancelled). So every path out of a capture gives the overlays back. GUI thread only.
class PointerOverlaySuppression {
public:
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // Returns the level if it is still held.
        ~Lease();

        // Returns the level; later calls do nothing.
        void end();
        bool isHeld() const { return !state_.expired() && held_; }

    private:
        friend class PointerOverlaySuppression;
        struct State;
        explicit Lease(std::weak_ptr<State> state);
        std::weak_ptr<State> state_;
        bool held_ = false;
    };

    explicit PointerOverlaySuppression(PerDisplayWindowSet& windows);
    ~PointerOverlaySuppression();

    // Runs when the depth returns to 0, after the overlays are ordered front.
    std::function<void()> onLifted;

    // Takes one level; at depth 0 the overlays are cleared and ordered out with the magnifiers.
    [[nodiscard]] Lease beginPointerOverlaySuppression();
    int depth() const;
    bool isSuppressed() const { return depth() > 0; }

    // Wipes every overlay (spotlight off, cursor and visuals cleared, redrawn) and stops every
    // magnifier.
    void clearPointerOverlays();

private:
    void endOne();

    PerDisplayWindowSet& windows_;
    std::shared_ptr<Lease::State> state_;
};
