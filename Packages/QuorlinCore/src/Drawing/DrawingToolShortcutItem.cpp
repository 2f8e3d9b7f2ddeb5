#include "Drawing/DrawingToolShortcutItem.h"

#include "Drawing/DrawingTool.h"

QString DrawingToolShortcutItem::id() const
{
    return QString::number(keyCode) + QLatin1Char('-') + rawValue(tool);
}
