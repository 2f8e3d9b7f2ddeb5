#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// The tools of the annotation editor, in the order its tool bar lists them.
enum class AnnotationTool { select, arrow, rect, line, ellipse, pen, text, blur, crop };

QString rawValue(AnnotationTool tool);
QString displayName(AnnotationTool tool);
template <> std::optional<AnnotationTool> fromRawValue<AnnotationTool>(const QString& rawValue);
template <> QList<AnnotationTool> allCases<AnnotationTool>();
