#pragma once

#include <QString>
#include <QStringList>

// The keys that step through board pages (virtual key codes of the arrow keys); the key map that
// acts on them is the hotkey manager's.
namespace BlackboardPageNavigationShortcut {
inline constexpr int previousKeyCode = 123;
inline constexpr int nextKeyCode = 124;
inline const QString previousKeyLabel = QStringLiteral("←");
inline const QString nextKeyLabel = QStringLiteral("→");
// The key caps the preferences show together for page navigation.
inline const QStringList keyLabels = { QStringLiteral("←"), QStringLiteral("/"), QStringLiteral("→") };
} // namespace BlackboardPageNavigationShortcut
