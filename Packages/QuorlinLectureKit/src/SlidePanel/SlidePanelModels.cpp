#include "SlidePanel/SlidePanelModels.h"

QString rawValue(SlidePanelLayoutMode mode)
{
    return mode == SlidePanelLayoutMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

template <> std::optional<SlidePanelLayoutMode> fromRawValue<SlidePanelLayoutMode>(const QString& raw)
{
    return caseWithRawValue<SlidePanelLayoutMode>(raw);
}

template <> QList<SlidePanelLayoutMode> allCases<SlidePanelLayoutMode>()
{
    return { SlidePanelLayoutMode::list, SlidePanelLayoutMode::grid };
}
