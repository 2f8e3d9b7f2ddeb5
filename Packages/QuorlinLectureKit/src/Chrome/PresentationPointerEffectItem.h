#pragma once

#include <QuorlinCore/Overlay/PresentationPointerEffect.h>

#include <QList>
#include <QString>

// One pointer-effect button (spotlight or zoom) of the presenter chrome and the drawing palette.
struct PresentationPointerEffectItem {
    PresentationPointerEffect effect = PresentationPointerEffect::none;
    QString icon;
    QString koLabel;
    QString enLabel;

    PresentationPointerEffect id() const { return effect; }
    QString displayName() const;
    // The letter of the effect's shortcut ("W", "Z"), empty when it has none.
    QString key() const;
    // "Spotlight (W)"; the name alone without a key.
    QString displayNameWithShortcut() const;
    // "Spotlight mode" / "스포트라이트 모드 전환".
    QString modeToggleTooltip() const;

    static const PresentationPointerEffectItem& spotlight();
    static const PresentationPointerEffectItem& zoom();
    // Spotlight, then zoom.
    static const QList<PresentationPointerEffectItem>& items();
};
