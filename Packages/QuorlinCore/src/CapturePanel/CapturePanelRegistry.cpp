#include "CapturePanel/CapturePanelRegistry.h"

#include "Edition/QuorlinEdition.h"

#include <algorithm>

CapturePanelRegistry& CapturePanelRegistry::shared()
{
    // Made once, thread-safely, and kept for the life of the process.
    static CapturePanelRegistry* const registry = [] {
        auto* created = new CapturePanelRegistry();
        for (const CapturePanelCardDescriptor& card : builtInCards())
            created->registerCard(card);
        return created;
    }();
    return *registry;
}

QList<CapturePanelCardDescriptor> CapturePanelRegistry::builtInCards()
{
    const auto editionIsOneOf = [](QuorlinEdition a, QuorlinEdition b) {
        return [a, b] {
            const QuorlinEdition edition = currentQuorlinEdition();
            return edition == a || edition == b;
        };
    };
    return {
        {CapturePanelCardID::lecture, 0, false, QStringLiteral("강의"), QStringLiteral("Lecture"),
         editionIsOneOf(QuorlinEdition::combo, QuorlinEdition::lecture)},
        {CapturePanelCardID::capture, 1, false, QStringLiteral("캡처"), QStringLiteral("Capture"),
         editionIsOneOf(QuorlinEdition::combo, QuorlinEdition::capture)},
        // Not offered in the lecture edition, although that edition records.
        {CapturePanelCardID::record, 2, false, QStringLiteral("레코딩"), QStringLiteral("Recording"),
         editionIsOneOf(QuorlinEdition::combo, QuorlinEdition::recording)},
        {CapturePanelCardID::recent, 3, false, QStringLiteral("최근 캡처 & 녹화"),
         QStringLiteral("Recent Captures & Recordings"),
         [] { return supports(currentQuorlinEdition(), QuorlinFeatureFamily::recentMedia); }},
    };
}

void CapturePanelRegistry::registerCard(const CapturePanelCardDescriptor& descriptor)
{
    QMutexLocker locker(&lock_);
    descriptorsByID_.insert_or_assign(descriptor.id, descriptor);
}

void CapturePanelRegistry::unregister(CapturePanelCardID id)
{
    QMutexLocker locker(&lock_);
    descriptorsByID_.erase(id);
}

std::optional<CapturePanelCardDescriptor> CapturePanelRegistry::descriptor(CapturePanelCardID id) const
{
    QMutexLocker locker(&lock_);
    const auto it = descriptorsByID_.find(id);
    if (it == descriptorsByID_.end())
        return std::nullopt;
    return it->second;
}

QList<CapturePanelCardDescriptor> CapturePanelRegistry::descriptors(bool includeUnavailable) const
{
    QMutexLocker locker(&lock_);
    QList<CapturePanelCardDescriptor> kept;
    for (const auto& [id, descriptor] : descriptorsByID_) {
        if (includeUnavailable || (descriptor.isAvailable && descriptor.isAvailable()))
            kept.append(descriptor);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.defaultOrder != b.defaultOrder)
            return a.defaultOrder < b.defaultOrder;
        return rawValue(a.id) < rawValue(b.id);
    });
    return kept;
}
