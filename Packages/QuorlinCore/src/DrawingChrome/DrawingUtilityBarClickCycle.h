#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

class DrawingUtilityBarInteractionState;

// One click cycle of the control bar, driven by its hosting view for each press of the left
// button: a press clears the suppression, a drag of more than 4 points suppresses button actions,
// and after the release has been fully handled (on the next turn of the event loop) the
// suppression is cleared again. So a click runs the button's action and a drag that ends on a
// button does not.
class DrawingUtilityBarClickCycle : public QObject {
    Q_OBJECT
public:
    explicit DrawingUtilityBarClickCycle(DrawingUtilityBarInteractionState* state, QObject* parent = nullptr);

    // Call before handing the event on.
    void mouseDown(const QPointF& globalPosition);
    void mouseDragged(const QPointF& globalPosition);
    // Call before handing the release on; the buttons fire while it is handed on.
    void mouseUpBegan();
    // Call after the release has been handed on: forgets the press and queues the reset.
    void mouseUpEnded();

    bool isDragged() const { return dragged_; }

    static constexpr qreal dragThreshold = 4;

private:
    QPointer<DrawingUtilityBarInteractionState> state_;
    std::optional<QPointF> pressLocation_;
    bool dragged_ = false;
};
