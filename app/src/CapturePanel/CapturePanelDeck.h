#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelCardLayout.h>

#include <QObject>

#include <optional>

// The state of the capture panel's card deck: the order of the cards, the collapsed ones and the
// card being dragged. It starts from the stored layout, is brought in line with the edition each
// time the panel appears, and writes every change of order or collapse to the user defaults at
// once. Main thread only.
class CapturePanelDeck : public QObject {
    Q_OBJECT
public:
    explicit CapturePanelDeck(QObject* parent = nullptr);

    const QList<CapturePanelCardID>& cardOrder() const { return cardOrder_; }
    const QSet<CapturePanelCardID>& collapsedCards() const { return collapsedCards_; }
    std::optional<CapturePanelCardID> draggingCard() const { return draggingCard_; }
    bool isCollapsed(CapturePanelCardID card) const { return collapsedCards_.contains(card); }

    // Drops cards the edition does not offer and appends the offered ones that are missing; the
    // collapsed set keeps only offered cards. Writes only what changed.
    void syncCardOrderWithCurrentEdition();
    // Collapses an expanded card or expands a collapsed one, and stores the set.
    void toggleCardCollapsed(CapturePanelCardID card);
    // Moves the card by delta places, clamped to the ends, and stores the order; a card that is
    // not in the deck, or a move that changes nothing, does nothing.
    void moveCard(CapturePanelCardID card, int delta);
    void setDraggingCard(std::optional<CapturePanelCardID> card);
    // Stores the current order (the end of a drag writes it once more).
    void saveOrder() const;

signals:
    void cardOrderChanged();
    void collapsedCardsChanged();
    void draggingCardChanged();

private:
    QList<CapturePanelCardID> cardOrder_;
    QSet<CapturePanelCardID> collapsedCards_;
    std::optional<CapturePanelCardID> draggingCard_;
};
