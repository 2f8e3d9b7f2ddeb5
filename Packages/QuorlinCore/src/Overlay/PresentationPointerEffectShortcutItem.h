#pragma once

#include <QuorlinCore/Overlay/PresentationPointerEffect.h>

#include <QList>
#include <QString>

#include <optional>

// One letter shortcut of a presentation pointer effect.
struct PresentationPointerEffectShortcutItem {
    int keyCode = 0; // virtual key code
    QString keyLabel;
    PresentationPointerEffect effect = PresentationPointerEffect::none;

    // The decimal key code, "-" and the effect's raw value ("13-spotlight").
    QString id() const;
    bool operator==(const PresentationPointerEffectShortcutItem&) const = default;

    // W (13) spotlight, then Z (6) zoom; built once.
    static const QList<PresentationPointerEffectShortcutItem>& shortcutItems();
    // The first item of that effect; none for PresentationPointerEffect::none.
    static std::optional<PresentationPointerEffectShortcutItem> item(PresentationPointerEffect effect);
};
