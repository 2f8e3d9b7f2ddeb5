#pragma once

#include <QuorlinCore/Hotkeys/HotkeyResolver.h>

#include <QHash>

// The drawing model's tool letters as the key map sees them: the standard table (the primary
// letters plus the legacy H and X) and the Alt table (the primary letters plus X).
inline DrawingToolKeys drawingToolKeysForTests()
{
    static const QHash<int, QString> primary {
        {9, "select"}, {35, "brush"},  {5, "highlighter"},  {37, "line"}, {0, "arrow"},
        {15, "rect"},  {31, "ellipse"}, {2, "diamond"},     {16, "polygon"}, {45, "numberStamp"},
        {17, "text"},  {1, "spotlightBox"}, {14, "eraser"},
    };
    DrawingToolKeys keys;
    keys.standardTool = [](int keyCode) -> std::optional<QString> {
        if (primary.contains(keyCode))
            return primary.value(keyCode);
        if (keyCode == 4)
            return QStringLiteral("highlighter");
        if (keyCode == 7)
            return QStringLiteral("eraser");
        return std::nullopt;
    };
    keys.optionTool = [](int keyCode) -> std::optional<QString> {
        if (primary.contains(keyCode))
            return primary.value(keyCode);
        if (keyCode == 7)
            return QStringLiteral("eraser");
        return std::nullopt;
    };
    return keys;
}
