#include "Hotkeys/HotkeyRegistry.h"

HotkeyRegistry& HotkeyRegistry::shared()
{
    static HotkeyRegistry registry;
    return registry;
}

void HotkeyRegistry::removeLocked(const HotkeyActionID& id)
{
    const auto found = m_actionsByID.constFind(id);
    if (found == m_actionsByID.constEnd())
        return;
    const HotkeyAction old = *found;
    m_actionsByID.erase(found);
    // Only entries that still name this action: a later registration may own the combination or
    // the number by now, and keeps it.
    if (old.defaultCombo && m_actionIDsByCombo.value(*old.defaultCombo) == id)
        m_actionIDsByCombo.remove(*old.defaultCombo);
    if (old.carbonFallbackID && m_actionIDsByCarbonFallbackID.value(*old.carbonFallbackID) == id)
        m_actionIDsByCarbonFallbackID.remove(*old.carbonFallbackID);
}

void HotkeyRegistry::registerAction(const HotkeyAction& action)
{
    {
        QMutexLocker lock(&m_lock);
        removeLocked(action.id);
        m_actionsByID.insert(action.id, action);
        if (action.defaultCombo)
            m_actionIDsByCombo.insert(*action.defaultCombo, action.id);
        if (action.carbonFallbackID)
            m_actionIDsByCarbonFallbackID.insert(*action.carbonFallbackID, action.id);
    }
    emit actionsChanged();
}

void HotkeyRegistry::unregisterAction(const HotkeyActionID& id)
{
    {
        QMutexLocker lock(&m_lock);
        removeLocked(id);
    }
    emit actionsChanged();
}

std::optional<HotkeyAction> HotkeyRegistry::action(const HotkeyActionID& id) const
{
    QMutexLocker lock(&m_lock);
    const auto found = m_actionsByID.constFind(id);
    if (found == m_actionsByID.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<HotkeyAction> HotkeyRegistry::action(const HotkeyKeyCombo& combo) const
{
    QMutexLocker lock(&m_lock);
    const auto id = m_actionIDsByCombo.constFind(combo);
    if (id == m_actionIDsByCombo.constEnd())
        return std::nullopt;
    const auto found = m_actionsByID.constFind(*id);
    if (found == m_actionsByID.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<HotkeyAction> HotkeyRegistry::action(quint32 carbonFallbackID) const
{
    QMutexLocker lock(&m_lock);
    const auto id = m_actionIDsByCarbonFallbackID.constFind(carbonFallbackID);
    if (id == m_actionIDsByCarbonFallbackID.constEnd())
        return std::nullopt;
    const auto found = m_actionsByID.constFind(*id);
    if (found == m_actionsByID.constEnd())
        return std::nullopt;
    return *found;
}

QList<HotkeyAction> HotkeyRegistry::actions() const
{
    QMutexLocker lock(&m_lock);
    return m_actionsByID.values();
}
