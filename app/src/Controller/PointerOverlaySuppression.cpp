#include "Controller/PointerOverlaySuppression.h"

#include "Controller/PerDisplayWindowSet.h"
#include "Drawing/DrawingWindow.h"

#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/WindowStacker.h>

struct PointerOverlaySuppression::Lease::State {
    PointerOverlaySuppression* owner = nullptr;
    int depth = 0;
};

PointerOverlaySuppression::Lease::Lease(std::weak_ptr<State> state)
    : state_(std::move(state))
    , held_(true)
{
}

PointerOverlaySuppression::Lease::Lease(Lease&& other) noexcept
    : state_(std::move(other.state_))
    , held_(std::exchange(other.held_, false))
{
}

PointerOverlaySuppression::Lease& PointerOverlaySuppression::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        end();
        state_ = std::move(other.state_);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

PointerOverlaySuppression::Lease::~Lease()
{
    end();
}

void PointerOverlaySuppression::Lease::end()
{
    if (!held_)
        return;
    held_ = false;
    if (const auto state = state_.lock())
        state->owner->endOne();
}

PointerOverlaySuppression::PointerOverlaySuppression(PerDisplayWindowSet& windows)
    : windows_(windows)
    , state_(std::make_shared<Lease::State>())
{
    state_->owner = this;
}

PointerOverlaySuppression::~PointerOverlaySuppression() = default;

int PointerOverlaySuppression::depth() const
{
    return state_->depth;
}

PointerOverlaySuppression::Lease PointerOverlaySuppression::beginPointerOverlaySuppression()
{
    if (state_->depth == 0) {
        clearPointerOverlays();
        for (OverlayWindow* window : windows_.overlayWindows())
            window->hide();
        for (ZoomWindow* window : windows_.zoomWindows())
            window->hide();
    }
    ++state_->depth;
    return Lease(state_);
}

void PointerOverlaySuppression::endOne()
{
    if (state_->depth < 1)
        return;
    if (--state_->depth > 0)
        return;
    for (OverlayWindow* window : windows_.overlayWindows())
        WindowStacker::shared().orderFront(window);
    if (onLifted)
        onLifted();
}

void PointerOverlaySuppression::clearPointerOverlays()
{
    for (OverlayWindow* window : windows_.overlayWindows()) {
        window->setSpotlightActive(false);
        window->clearCursor();
        window->clearVisuals();
        window->needsRedraw();
    }
    for (ZoomWindow* window : windows_.zoomWindows()) {
        window->clearCursor();
        window->setActive(false);
    }
    // A canvas that draws the halo for its overlay clears it at once with the overlay's pointer.
    for (DrawingWindow* window : windows_.drawingWindows())
        window->refreshHaloCarriage();
}
