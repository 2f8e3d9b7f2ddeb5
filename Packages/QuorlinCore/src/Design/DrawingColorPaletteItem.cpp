#include "Design/DrawingColorPaletteItem.h"

#include "Localization/L.h"

QString DrawingColorPaletteItem::displayName() const
{
    return L::t(koLabel, enLabel, QString());
}
