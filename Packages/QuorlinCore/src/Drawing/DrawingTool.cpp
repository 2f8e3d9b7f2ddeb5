#include "Drawing/DrawingTool.h"

#include "Localization/L.h"

namespace {

struct DrawingToolInfo {
    const char* rawValue;
    const char* korean;
    const char* english;
    bool lineStyleMenu, fillMenu, cornerMenu, opacityMenu, fadeMenu;
};

// Indexed by the tool's case.
constexpr DrawingToolInfo drawingToolInfo[] = {
    { "select", "선택", "Select", false, false, false, false, false },
    { "brush", "브러시", "Brush", false, false, false, true, true },
    { "highlighter", "형광펜", "Highlighter", false, false, false, true, true },
    { "line", "직선", "Line", true, false, false, true, true },
    { "arrow", "화살표", "Arrow", true, false, false, true, true },
    { "rect", "사각형", "Rectangle", true, true, true, true, true },
    { "ellipse", "원", "Ellipse", true, true, false, true, true },
    { "polygon", "다각형", "Polygon", true, true, false, true, true },
    { "diamond", "마름모", "Diamond", true, true, true, true, true },
    { "eraser", "지우개", "Eraser", false, false, false, false, false },
    { "numberStamp", "번호 스탬프", "Number Stamp", false, false, false, true, true },
    { "text", "텍스트", "Text", false, false, false, true, true },
    { "spotlightBox", "강조 박스", "Spotlight Box", false, false, false, true, false },
};
static_assert(std::size(drawingToolInfo) == static_cast<size_t>(DrawingTool::spotlightBox) + 1);

const DrawingToolInfo& info(DrawingTool tool)
{
    return drawingToolInfo[static_cast<int>(tool)];
}

DrawingToolShortcutItem item(int keyCode, const char* label, DrawingTool tool, bool isLegacy = false)
{
    return DrawingToolShortcutItem { keyCode, QString::fromLatin1(label), tool, isLegacy };
}

std::optional<DrawingTool> firstTool(const QList<DrawingToolShortcutItem>& table, int keyCode)
{
    for (const DrawingToolShortcutItem& entry : table) {
        if (entry.keyCode == keyCode)
            return entry.tool;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(DrawingTool tool)
{
    return QString::fromLatin1(info(tool).rawValue);
}

QString displayName(DrawingTool tool)
{
    return L::t(QString::fromUtf8(info(tool).korean), QString::fromUtf8(info(tool).english));
}

template <> QList<DrawingTool> allCases<DrawingTool>()
{
    QList<DrawingTool> tools;
    for (size_t i = 0; i < std::size(drawingToolInfo); ++i)
        tools.append(static_cast<DrawingTool>(i));
    return tools;
}

template <> std::optional<DrawingTool> fromRawValue<DrawingTool>(const QString& value)
{
    return caseWithRawValue<DrawingTool>(value);
}

bool supportsLineStyleMenu(DrawingTool tool)
{
    return info(tool).lineStyleMenu;
}

bool supportsFillMenu(DrawingTool tool)
{
    return info(tool).fillMenu;
}

bool supportsCornerMenu(DrawingTool tool)
{
    return info(tool).cornerMenu;
}

bool supportsOpacityMenu(DrawingTool tool)
{
    return info(tool).opacityMenu;
}

bool supportsFadeMenu(DrawingTool tool)
{
    return info(tool).fadeMenu;
}

std::optional<DrawingToolShortcutItem> primaryShortcutItem(DrawingTool tool)
{
    for (const DrawingToolShortcutItem& entry : DrawingToolShortcuts::primaryShortcutItems()) {
        if (entry.tool == tool)
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> primaryShortcutKeyLabel(DrawingTool tool)
{
    if (const auto entry = primaryShortcutItem(tool))
        return entry->keyLabel;
    return std::nullopt;
}

QString displayNameWithPrimaryShortcut(DrawingTool tool)
{
    const auto label = primaryShortcutKeyLabel(tool);
    if (!label)
        return displayName(tool);
    return displayName(tool) + QStringLiteral(" (") + *label + QLatin1Char(')');
}

namespace DrawingToolShortcuts {

const QList<DrawingToolShortcutItem>& primaryShortcutItems()
{
    static const QList<DrawingToolShortcutItem> items = {
        item(9, "V", DrawingTool::select),
        item(35, "P", DrawingTool::brush),
        item(5, "G", DrawingTool::highlighter),
        item(37, "L", DrawingTool::line),
        item(0, "A", DrawingTool::arrow),
        item(15, "R", DrawingTool::rect),
        item(31, "O", DrawingTool::ellipse),
        item(2, "D", DrawingTool::diamond),
        item(16, "Y", DrawingTool::polygon),
        item(45, "N", DrawingTool::numberStamp),
        item(17, "T", DrawingTool::text),
        item(1, "S", DrawingTool::spotlightBox),
        item(14, "E", DrawingTool::eraser),
    };
    return items;
}

const QList<DrawingToolShortcutItem>& legacyShortcutItems()
{
    static const QList<DrawingToolShortcutItem> items = {
        item(4, "H", DrawingTool::highlighter, true),
        item(7, "X", DrawingTool::eraser, true),
    };
    return items;
}

const QList<DrawingToolShortcutItem>& standardShortcutItems()
{
    static const QList<DrawingToolShortcutItem> items = primaryShortcutItems() + legacyShortcutItems();
    return items;
}

const QList<DrawingToolShortcutItem>& optionShortcutItems()
{
    static const QList<DrawingToolShortcutItem> items
        = primaryShortcutItems() + QList<DrawingToolShortcutItem> { item(7, "X", DrawingTool::eraser, true) };
    return items;
}

std::optional<DrawingTool> standardShortcutTool(int keyCode)
{
    return firstTool(standardShortcutItems(), keyCode);
}

std::optional<DrawingTool> optionShortcutTool(int keyCode)
{
    return firstTool(optionShortcutItems(), keyCode);
}

std::optional<DrawingTool> optionShortcutToolAt(int index)
{
    const auto& items = optionShortcutItems();
    if (index < 0 || index >= items.size())
        return std::nullopt;
    return items.at(index).tool;
}

} // namespace DrawingToolShortcuts
