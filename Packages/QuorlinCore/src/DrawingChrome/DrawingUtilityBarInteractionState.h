#pragma once

#include <QObject>

#include <functional>

// The drawing control bar's switch that keeps a drag of the bar, started and ended on one of its
// buttons, from pressing that button. Every assignment is announced, also one that keeps the
// value.
class DrawingUtilityBarInteractionState : public QObject {
    Q_OBJECT
public:
    explicit DrawingUtilityBarInteractionState(QObject* parent = nullptr);

    bool suppressButtonActions() const { return suppressButtonActions_; }
    void setSuppressButtonActions(bool suppress);

    void suppressUntilNextClickCycle();
    void resetButtonSuppression();
    // Runs the action at once unless button actions are suppressed; never changes the switch.
    void performClickAction(const std::function<void()>& action) const;

signals:
    void suppressButtonActionsWillChange(bool newValue);
    void suppressButtonActionsChanged(bool suppress);

private:
    bool suppressButtonActions_ = false;
};
