#pragma once

#include <QuorlinCore/Hotkeys/HotkeyAction.h>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <optional>

// The process-wide registry of named actions. The application registers its actions at launch
// ("capture.area" on Alt+Shift+4); the hotkey manager looks every key press up here before its own
// key map. Each combination and each fallback hot-key number belongs to at most one action: the
// last registration owns it. An earlier action on the same combination stays registered and can be
// found by id, but no longer by combination; removing or re-registering that earlier action leaves
// the later owner's entries alone.
//
// Every operation may be called from any thread; each holds the registry's one lock for its whole
// body and calls nothing outside the registry while holding it. `actionsChanged` is emitted after
// the lock is released, on the thread that changed the registry.
class HotkeyRegistry : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use (safe under concurrent first use).
    static HotkeyRegistry& shared();

    // A private registry (tests, tools); the application uses shared().
    HotkeyRegistry() = default;

    // Replaces any action of the same id; its old combination and fallback number are released.
    void registerAction(const HotkeyAction& action);
    // Removes the action of that id and the index entries of its combination and fallback number.
    void unregisterAction(const HotkeyActionID& id);

    std::optional<HotkeyAction> action(const HotkeyActionID& id) const;
    // The action that owns exactly this combination.
    std::optional<HotkeyAction> action(const HotkeyKeyCombo& combo) const;
    std::optional<HotkeyAction> action(quint32 carbonFallbackID) const;
    // Every registered action, in no defined order.
    QList<HotkeyAction> actions() const;

signals:
    // A registration or removal happened (the key hook recomputes which keys it swallows).
    void actionsChanged();

private:
    void removeLocked(const HotkeyActionID& id);

    mutable QMutex m_lock;
    QHash<HotkeyActionID, HotkeyAction> m_actionsByID;
    QHash<HotkeyKeyCombo, HotkeyActionID> m_actionIDsByCombo;
    QHash<quint32, HotkeyActionID> m_actionIDsByCarbonFallbackID;
};
