#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationShape.h>

#include <QColor>
#include <QUuid>

// One annotation drawn over the capture.
struct AnnotationItem {
    QUuid id = QUuid::createUuid();
    AnnotationShape shape;
    // Stroke, fill and text colour.
    QColor color;
    // Stroke width in image pixels.
    double lineWidth = 4;
    // A rectangle or ellipse is filled instead of outlined; the other shapes ignore it.
    bool filled = false;
};
