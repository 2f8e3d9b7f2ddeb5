#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

class QEvent;
class QWidget;

// Tells a draggable floating panel whether a left-button release ends a drag (the pointer moved
// more than the threshold since the press, measured in global coordinates), so that the button
// under the pointer does not fire after a drag. Presses and drags always pass; only the release
// that ends such a drag is swallowed. A move of exactly the threshold is still a click.
class FloatingPanelDragActionGate : public QObject {
    Q_OBJECT
public:
    explicit FloatingPanelDragActionGate(qreal clickDragThreshold, QObject* parent = nullptr);

    // Called for every event the panel is about to deliver; true: drop the event.
    bool shouldSuppress(const QEvent* event);
    // The same decision from an event's kind, button and global position.
    enum class Kind {
        leftDown,
        leftDragged,
        leftUp,
        other,
    };
    bool shouldSuppress(Kind kind, const QPointF& globalPosition);
    // Forgets the press.
    void reset();

    // Filters every mouse event bound for a widget of `panel` (the panel included) through the
    // gate; a swallowed release also lets go of a pressed button without clicking it.
    void install(QWidget* panel);

    std::optional<QPointF> mouseDownScreenLocation() const { return mouseDownScreenLocation_; }
    bool didDragBeyondClickThreshold() const { return didDragBeyondClickThreshold_; }
    qreal clickDragThreshold() const { return clickDragThreshold_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QPointF> mouseDownScreenLocation_;
    bool didDragBeyondClickThreshold_ = false;
    qreal clickDragThreshold_;
    QPointer<QWidget> panel_;
};
