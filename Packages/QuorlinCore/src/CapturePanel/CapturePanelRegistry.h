#pragma once

#include <QuorlinCore/CapturePanel/CapturePanelCardDescriptor.h>

#include <QList>
#include <QMutex>

#include <map>
#include <optional>

// The cards the capture panel can show. The shared registry starts with the four built-in cards
// (lecture, capture, record, recent), each offered by the editions that have its feature. Every
// member may be called from any thread; descriptors are handed out as copies.
class CapturePanelRegistry {
public:
    static CapturePanelRegistry& shared();

    // An empty registry (tests); the shared one is created with the built-in cards.
    CapturePanelRegistry() = default;

    // Stores the descriptor under its id, replacing an earlier one.
    void registerCard(const CapturePanelCardDescriptor& descriptor);
    void unregister(CapturePanelCardID id);
    std::optional<CapturePanelCardDescriptor> descriptor(CapturePanelCardID id) const;
    // The registered cards (only the available ones unless asked otherwise), by default order,
    // then by the raw value of their id.
    QList<CapturePanelCardDescriptor> descriptors(bool includeUnavailable) const;

    // The four built-in cards, in registration order.
    static QList<CapturePanelCardDescriptor> builtInCards();

private:
    mutable QMutex lock_;
    std::map<CapturePanelCardID, CapturePanelCardDescriptor> descriptorsByID_;
};
