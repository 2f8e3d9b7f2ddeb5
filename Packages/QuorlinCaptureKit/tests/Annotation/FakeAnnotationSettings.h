#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationEditorSettingsProviding.h>

#include <QStringList>

// Remembers the editor's style as the application's settings would, and counts the writes.
struct FakeAnnotationSettings : AnnotationEditorSettingsProviding {
    AnnotationTool tool = AnnotationTool::arrow;
    QColor color = QColor::fromRgb(255, 59, 48);
    double lineWidth = 4;
    double fontSize = 20;
    double blurRadius = 15;
    QStringList writes;

    AnnotationTool annotationTool() const override { return tool; }
    void setAnnotationTool(AnnotationTool value) override
    {
        tool = value;
        writes << QStringLiteral("tool");
    }
    QColor annotationColor() const override { return color; }
    void setAnnotationColor(const QColor& value) override
    {
        color = value;
        writes << QStringLiteral("color");
    }
    double annotationLineWidth() const override { return lineWidth; }
    void setAnnotationLineWidth(double value) override
    {
        lineWidth = value;
        writes << QStringLiteral("lineWidth");
    }
    double annotationFontSize() const override { return fontSize; }
    void setAnnotationFontSize(double value) override
    {
        fontSize = value;
        writes << QStringLiteral("fontSize");
    }
    double annotationBlurRadius() const override { return blurRadius; }
    void setAnnotationBlurRadius(double value) override
    {
        blurRadius = value;
        writes << QStringLiteral("blurRadius");
    }
};
