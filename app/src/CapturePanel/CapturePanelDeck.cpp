#include "CapturePanel/CapturePanelDeck.h"

#include <algorithm>

CapturePanelDeck::CapturePanelDeck(QObject* parent)
    : QObject(parent)
    , cardOrder_(CapturePanelCardLayout::loadOrder())
    , collapsedCards_(CapturePanelCardLayout::loadCollapsedCards())
{
}

void CapturePanelDeck::syncCardOrderWithCurrentEdition()
{
    const QList<CapturePanelCardID> available = CapturePanelCardLayout::availableCards();
    const QList<CapturePanelCardID> merged = CapturePanelCardLayout::mergedOrder(cardOrder_, available);
    if (merged != cardOrder_) {
        cardOrder_ = merged;
        CapturePanelCardLayout::saveOrder(cardOrder_);
        emit cardOrderChanged();
    }
    const QSet<CapturePanelCardID> availableSet(available.begin(), available.end());
    const QSet<CapturePanelCardID> kept = collapsedCards_ & availableSet;
    if (kept != collapsedCards_) {
        collapsedCards_ = kept;
        CapturePanelCardLayout::saveCollapsedCards(collapsedCards_);
        emit collapsedCardsChanged();
    }
}

void CapturePanelDeck::toggleCardCollapsed(CapturePanelCardID card)
{
    if (collapsedCards_.contains(card))
        collapsedCards_.remove(card);
    else
        collapsedCards_.insert(card);
    CapturePanelCardLayout::saveCollapsedCards(collapsedCards_);
    emit collapsedCardsChanged();
}

void CapturePanelDeck::moveCard(CapturePanelCardID card, int delta)
{
    const qsizetype index = cardOrder_.indexOf(card);
    if (index < 0 || cardOrder_.isEmpty())
        return;
    const qsizetype target = std::clamp<qsizetype>(index + delta, 0, cardOrder_.size() - 1);
    if (target == index)
        return;
    cardOrder_.move(index, target);
    CapturePanelCardLayout::saveOrder(cardOrder_);
    emit cardOrderChanged();
}

void CapturePanelDeck::setDraggingCard(std::optional<CapturePanelCardID> card)
{
    if (draggingCard_ == card)
        return;
    draggingCard_ = card;
    emit draggingCardChanged();
}

void CapturePanelDeck::saveOrder() const
{
    CapturePanelCardLayout::saveOrder(cardOrder_);
}
