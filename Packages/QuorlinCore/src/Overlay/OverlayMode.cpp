#include "Overlay/OverlayMode.h"

QString rawValue(OverlayMode mode)
{
    switch (mode) {
    case OverlayMode::none:
        return QStringLiteral("none");
    case OverlayMode::spotlight:
        return QStringLiteral("spotlight");
    case OverlayMode::zoom:
        return QStringLiteral("zoom");
    case OverlayMode::draw:
        return QStringLiteral("draw");
    case OverlayMode::presentation:
        return QStringLiteral("presentation");
    }
    return QStringLiteral("none");
}

template <> QList<OverlayMode> allCases<OverlayMode>()
{
    return { OverlayMode::none, OverlayMode::spotlight, OverlayMode::zoom, OverlayMode::draw,
        OverlayMode::presentation };
}

template <> std::optional<OverlayMode> fromRawValue<OverlayMode>(const QString& text)
{
    return caseWithRawValue<OverlayMode>(text);
}
