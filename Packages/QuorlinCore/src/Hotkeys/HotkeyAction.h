#pragma once

#include <QuorlinCore/Hotkeys/HotkeyActionID.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <optional>

// The registered description of one named action.
struct HotkeyAction {
    // The action's name, its key in the registry.
    HotkeyActionID id;
    // The combination that triggers it through the global key hook; none: reachable only by id.
    std::optional<HotkeyKeyCombo> defaultCombo;
    // Whether a key press that matched this action is swallowed (kept from the focused application).
    bool consumesEvent = false;
    // The number of the fallback hot key that the application installs for the same combination
    // (one numeric space with every other fallback hot key); none: no fallback hot key.
    std::optional<quint32> carbonFallbackID;

    bool operator==(const HotkeyAction&) const = default;
};
