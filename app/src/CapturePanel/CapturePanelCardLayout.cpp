#include "CapturePanel/CapturePanelCardLayout.h"

#include <QuorlinCore/CapturePanel/CapturePanelRegistry.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>

#include <QVariant>

#include <optional>

namespace {

// The stored value as a list of texts, or nothing when it is missing or not an array of texts.
std::optional<QStringList> storedStrings(const char* key)
{
    const QVariant value = UserDefaults::standard().value(QString::fromLatin1(key));
    const int type = value.typeId();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

QList<CapturePanelCardID> cardsNamed(const QStringList& strings)
{
    QList<CapturePanelCardID> cards;
    for (const QString& text : strings) {
        if (const auto card = fromRawValue<CapturePanelCardID>(text))
            cards.append(*card);
    }
    return cards;
}

QStringList rawValues(const QList<CapturePanelCardID>& cards)
{
    QStringList values;
    for (const CapturePanelCardID card : cards)
        values.append(rawValue(card));
    return values;
}

} // namespace

QString CapturePanelCardLayout::title(CapturePanelCardID card)
{
    if (const auto descriptor = CapturePanelRegistry::shared().descriptor(card))
        return L::t(descriptor->titleKO, descriptor->titleEN);
    return L::t(rawValue(card), rawValue(card));
}

QList<CapturePanelCardID> CapturePanelCardLayout::availableCards()
{
    QList<CapturePanelCardID> cards;
    for (const CapturePanelCardDescriptor& descriptor : CapturePanelRegistry::shared().descriptors(false))
        cards.append(descriptor.id);
    return cards;
}

QList<CapturePanelCardID> CapturePanelCardLayout::loadOrder()
{
    const QList<CapturePanelCardID> available = availableCards();
    const std::optional<QStringList> stored = storedStrings(cardOrderKey);
    if (!stored)
        return available;
    const QList<CapturePanelCardID> order = cardsNamed(*stored);
    const QSet<CapturePanelCardID> orderSet(order.begin(), order.end());
    const QSet<CapturePanelCardID> availableSet(available.begin(), available.end());
    if (order.size() == available.size() && orderSet == availableSet)
        return order;
    return available;
}

QSet<CapturePanelCardID> CapturePanelCardLayout::loadCollapsedCards()
{
    const QList<CapturePanelCardID> cards = cardsNamed(storedStrings(collapsedCardsKey).value_or(QStringList()));
    return QSet<CapturePanelCardID>(cards.begin(), cards.end());
}

void CapturePanelCardLayout::saveOrder(const QList<CapturePanelCardID>& order)
{
    UserDefaults::standard().setValue(QString::fromLatin1(cardOrderKey), rawValues(order));
}

void CapturePanelCardLayout::saveCollapsedCards(const QSet<CapturePanelCardID>& cards)
{
    // A set has no order of its own; registry order keeps the stored value stable.
    QList<CapturePanelCardID> ordered;
    for (const CapturePanelCardID card : allCases<CapturePanelCardID>()) {
        if (cards.contains(card))
            ordered.append(card);
    }
    UserDefaults::standard().setValue(QString::fromLatin1(collapsedCardsKey), rawValues(ordered));
}

QList<CapturePanelCardID> CapturePanelCardLayout::mergedOrder(
    const QList<CapturePanelCardID>& current, const QList<CapturePanelCardID>& available)
{
    QList<CapturePanelCardID> merged;
    for (const CapturePanelCardID card : current) {
        if (available.contains(card) && !merged.contains(card))
            merged.append(card);
    }
    for (const CapturePanelCardID card : available) {
        if (!merged.contains(card))
            merged.append(card);
    }
    return merged;
}
