#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QStringList>

// Add a bookmark to the lecture session: Ctrl+B. The Ctrl is implied by the caption; there is no
// modifiers member.
class SessionBookmarkShortcut {
public:
    SessionBookmarkShortcut() = delete;

    static constexpr int keyCode = 11; // B
    // "Ctrl+B".
    static QString keyLabel();
    // "Ctrl", "B"; built once.
    static const QStringList& keyLabels();
};
