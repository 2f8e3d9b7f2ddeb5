#include "DrawingChrome/DrawingUtilityBarInteractionState.h"

DrawingUtilityBarInteractionState::DrawingUtilityBarInteractionState(QObject* parent)
    : QObject(parent)
{
}

void DrawingUtilityBarInteractionState::setSuppressButtonActions(bool suppress)
{
    emit suppressButtonActionsWillChange(suppress);
    suppressButtonActions_ = suppress;
    emit suppressButtonActionsChanged(suppressButtonActions_);
}

void DrawingUtilityBarInteractionState::suppressUntilNextClickCycle()
{
    setSuppressButtonActions(true);
}

void DrawingUtilityBarInteractionState::resetButtonSuppression()
{
    setSuppressButtonActions(false);
}

void DrawingUtilityBarInteractionState::performClickAction(const std::function<void()>& action) const
{
    if (!suppressButtonActions_ && action)
        action();
}
