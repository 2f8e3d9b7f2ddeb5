#include "Drawing/AnnotationTool.h"

#include "Localization/L.h"

namespace {

struct ToolInfo {
    const char* rawValue;
    const char* korean;
    const char* english;
};

constexpr ToolInfo toolInfo[] = {
    { "select", "선택", "Select" },
    { "arrow", "화살표", "Arrow" },
    { "rect", "사각형", "Rectangle" },
    { "line", "직선", "Line" },
    { "ellipse", "원", "Ellipse" },
    { "pen", "펜", "Pen" },
    { "text", "텍스트", "Text" },
    { "blur", "블러", "Blur" },
    { "crop", "자르기", "Crop" },
};
static_assert(std::size(toolInfo) == static_cast<size_t>(AnnotationTool::crop) + 1);

} // namespace

QString rawValue(AnnotationTool tool)
{
    return QString::fromLatin1(toolInfo[static_cast<int>(tool)].rawValue);
}

QString displayName(AnnotationTool tool)
{
    const ToolInfo& info = toolInfo[static_cast<int>(tool)];
    return L::t(QString::fromUtf8(info.korean), QString::fromUtf8(info.english));
}

template <> QList<AnnotationTool> allCases<AnnotationTool>()
{
    QList<AnnotationTool> tools;
    for (size_t i = 0; i < std::size(toolInfo); ++i)
        tools.append(static_cast<AnnotationTool>(i));
    return tools;
}

template <> std::optional<AnnotationTool> fromRawValue<AnnotationTool>(const QString& value)
{
    return caseWithRawValue<AnnotationTool>(value);
}
