#include "DrawingChrome/DrawingUtilityBarClickCycle.h"

#include "DrawingChrome/DrawingUtilityBarInteractionState.h"

#include <cmath>

DrawingUtilityBarClickCycle::DrawingUtilityBarClickCycle(DrawingUtilityBarInteractionState* state, QObject* parent)
    : QObject(parent)
    , state_(state)
{
}

void DrawingUtilityBarClickCycle::mouseDown(const QPointF& globalPosition)
{
    pressLocation_ = globalPosition;
    dragged_ = false;
    if (state_)
        state_->resetButtonSuppression();
}

void DrawingUtilityBarClickCycle::mouseDragged(const QPointF& globalPosition)
{
    if (!pressLocation_)
        return;
    const QPointF delta = globalPosition - *pressLocation_;
    if (std::hypot(delta.x(), delta.y()) > dragThreshold) {
        dragged_ = true;
        if (state_)
            state_->suppressUntilNextClickCycle();
    }
}

void DrawingUtilityBarClickCycle::mouseUpBegan()
{
    if (dragged_ && state_)
        state_->suppressUntilNextClickCycle();
}

void DrawingUtilityBarClickCycle::mouseUpEnded()
{
    pressLocation_.reset();
    dragged_ = false;
    QMetaObject::invokeMethod(
        this,
        [state = state_] {
            if (state)
                state->resetButtonSuppression();
        },
        Qt::QueuedConnection);
}
