#include "Controller/PendingCaptureTracker.h"

#include <utility>

void PendingCaptureTracker::selectorPresented(std::function<void()> close, PointerOverlaySuppression::Lease lease)
{
    // The selection open before is dropped: its windows go, its completion never runs and its
    // level comes back.
    if (auto previous = std::exchange(selector_, std::nullopt)) {
        if (previous->close)
            previous->close();
        previous->lease.end();
    }
    selector_ = Selector { std::move(close), std::move(lease) };
    changed();
}

void PendingCaptureTracker::changed()
{
    if (onChanged)
        onChanged();
}

PointerOverlaySuppression::Lease PendingCaptureTracker::selectorFinished()
{
    auto finished = std::exchange(selector_, std::nullopt);
    changed();
    return finished ? std::move(finished->lease) : PointerOverlaySuppression::Lease();
}

void PendingCaptureTracker::countdownStarted(std::function<bool()> isVisible, std::function<void()> cancel,
    std::function<void()> cleanup, PointerOverlaySuppression::Lease lease)
{
    countdown_ = Countdown { std::move(isVisible), std::move(cancel), std::move(cleanup), std::move(lease) };
    changed();
}

PointerOverlaySuppression::Lease PendingCaptureTracker::countdownFinished()
{
    auto finished = std::exchange(countdown_, std::nullopt);
    changed();
    return finished ? std::move(finished->lease) : PointerOverlaySuppression::Lease();
}

bool PendingCaptureTracker::cancelPendingCapturePreparation()
{
    bool dropped = false;
    if (auto selector = std::exchange(selector_, std::nullopt)) {
        if (selector->close)
            selector->close();
        selector->lease.end();
        dropped = true;
    }
    if (countdown_ && countdown_->isVisible && countdown_->isVisible()) {
        auto countdown = std::exchange(countdown_, std::nullopt);
        if (countdown->cancel)
            countdown->cancel();
        countdown->lease.end();
        if (countdown->cleanup)
            countdown->cleanup();
        dropped = true;
    }
    if (dropped) {
        changed();
        if (showCancelledToast)
            showCancelledToast();
    }
    return dropped;
}
