#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelCardLayout.h>

#include <QPointF>
#include <QWidget>

#include <optional>

class CapturePanelDeck;

// The grip at the left of a card's header row. Dragging it up or down moves its card one place
// for every 24 points of vertical travel (one place per pointer move, whatever the jump), writing
// the order at each step and once more when the drag ends. Movements under 3 points are no drag.
class CardDragHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal stepDistance = 24;
    static constexpr qreal minimumDistance = 3;

    CardDragHandle(CapturePanelCardID card, CapturePanelDeck& deck, QWidget* parent = nullptr);

    CapturePanelCardID card() const { return card_; }
    int lastStep() const { return lastStep_; }
    bool hovering() const { return hovering_; }

    // One change of a drag, with the vertical travel since it began (points, down positive).
    void dragChanged(qreal translationY);
    // The end of a drag.
    void dragEnded();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isDraggingThisCard() const;

    CapturePanelCardID card_;
    CapturePanelDeck& deck_;
    int lastStep_ = 0;
    bool hovering_ = false;
    // The pointer's global position at the press, while the button is down.
    std::optional<QPointF> pressPosition_;
    bool dragging_ = false;
};
