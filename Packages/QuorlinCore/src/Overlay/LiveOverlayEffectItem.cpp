#include "Overlay/LiveOverlayEffectItem.h"

#include "Localization/L.h"
#include "Overlay/LiveOverlayEffectState.h"

QString rawValue(LiveOverlayEffectItem item)
{
    switch (item) {
    case LiveOverlayEffectItem::cursorHalo:
        return QStringLiteral("cursorHalo");
    case LiveOverlayEffectItem::laserPointer:
        return QStringLiteral("laserPointer");
    case LiveOverlayEffectItem::clickEffects:
        return QStringLiteral("clickEffects");
    case LiveOverlayEffectItem::keyDisplay:
        return QStringLiteral("keyDisplay");
    }
    return QString();
}

QString displayName(LiveOverlayEffectItem item)
{
    switch (item) {
    case LiveOverlayEffectItem::cursorHalo:
        return L::t(QStringLiteral("헤일로"), QStringLiteral("Halo"));
    case LiveOverlayEffectItem::laserPointer:
        return L::t(QStringLiteral("레이저 포인터"), QStringLiteral("Laser Pointer"));
    case LiveOverlayEffectItem::clickEffects:
        return L::t(QStringLiteral("클릭 표시"), QStringLiteral("Click Display"));
    case LiveOverlayEffectItem::keyDisplay:
        return L::t(QStringLiteral("키 표시"), QStringLiteral("Key Display"));
    }
    return QString();
}

QString symbolName(LiveOverlayEffectItem item)
{
    switch (item) {
    case LiveOverlayEffectItem::cursorHalo:
        return QStringLiteral("cursorarrow.rays");
    case LiveOverlayEffectItem::laserPointer:
        return QStringLiteral("scope");
    case LiveOverlayEffectItem::clickEffects:
        return QStringLiteral("cursorarrow.click.2");
    case LiveOverlayEffectItem::keyDisplay:
        return QStringLiteral("keyboard");
    }
    return QString();
}

bool isEnabled(LiveOverlayEffectItem item, const LiveOverlayEffectState& state)
{
    switch (item) {
    case LiveOverlayEffectItem::cursorHalo:
        return state.cursorHaloEnabled;
    case LiveOverlayEffectItem::laserPointer:
        return state.laserPointerEnabled;
    case LiveOverlayEffectItem::clickEffects:
        return state.clickEffectsEnabled;
    case LiveOverlayEffectItem::keyDisplay:
        return state.keyDisplayEnabled;
    }
    return false;
}

template <> QList<LiveOverlayEffectItem> allCases<LiveOverlayEffectItem>()
{
    return { LiveOverlayEffectItem::cursorHalo, LiveOverlayEffectItem::laserPointer,
        LiveOverlayEffectItem::clickEffects, LiveOverlayEffectItem::keyDisplay };
}

template <> std::optional<LiveOverlayEffectItem> fromRawValue<LiveOverlayEffectItem>(const QString& text)
{
    return caseWithRawValue<LiveOverlayEffectItem>(text);
}
