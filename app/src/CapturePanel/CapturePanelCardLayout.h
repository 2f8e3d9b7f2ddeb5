#pragma once

#include <QuorlinCore/CapturePanel/CapturePanelCardID.h>

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The bookkeeping of the capture panel's card deck: which cards the edition offers, their stored
// order and the stored set of collapsed cards. Both are kept in the standard user defaults as
// arrays of card raw values and replaced whole on every write. Main thread only.
class CapturePanelCardLayout {
public:
    CapturePanelCardLayout() = delete;

    static constexpr const char* cardOrderKey = "capturePanel.cardOrder.v1";
    static constexpr const char* collapsedCardsKey = "capturePanel.collapsedCards.v1";

    // The card's header text from its registration, or its raw value when it has none.
    static QString title(CapturePanelCardID card);
    // The cards the running edition offers, in registry order.
    static QList<CapturePanelCardID> availableCards();

    // The stored order when it is a permutation of the available cards (strings that name no
    // card are dropped first), else the available cards.
    static QList<CapturePanelCardID> loadOrder();
    // The stored collapsed cards (strings that name no card are dropped); empty when none.
    static QSet<CapturePanelCardID> loadCollapsedCards();
    static void saveOrder(const QList<CapturePanelCardID>& order);
    static void saveCollapsedCards(const QSet<CapturePanelCardID>& cards);

    // The current order brought in line with the available cards: the available cards of the
    // current order, in that order, then the available cards missing from it, in registry order.
    static QList<CapturePanelCardID> mergedOrder(
        const QList<CapturePanelCardID>& current, const QList<CapturePanelCardID>& available);
};

// Hash support so that card ids can live in a QSet.
inline size_t qHash(CapturePanelCardID card, size_t seed = 0)
{
    return ::qHash(static_cast<int>(card), seed);
}
