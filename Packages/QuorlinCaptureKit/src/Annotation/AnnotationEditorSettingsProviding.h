#pragma once

#include <QuorlinCore/Drawing/AnnotationTool.h>

#include <QColor>

// The annotation editor's remembered tool and style: read when an editor opens, written back as
// the user changes them. The application's settings object implements it (each write is stored
// at once).
class AnnotationEditorSettingsProviding {
public:
    virtual ~AnnotationEditorSettingsProviding() = default;

    virtual AnnotationTool annotationTool() const = 0;
    virtual void setAnnotationTool(AnnotationTool tool) = 0;
    virtual QColor annotationColor() const = 0;
    virtual void setAnnotationColor(const QColor& color) = 0;
    virtual double annotationLineWidth() const = 0;
    virtual void setAnnotationLineWidth(double width) = 0;
    virtual double annotationFontSize() const = 0;
    virtual void setAnnotationFontSize(double size) = 0;
    virtual double annotationBlurRadius() const = 0;
    virtual void setAnnotationBlurRadius(double radius) = 0;
};
