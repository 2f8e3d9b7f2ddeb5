#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationItem.h>

#include <QImage>
#include <QList>
#include <QSizeF>

class AnnotationBlurCache;
class AnnotationPatchCache;

// Lays a document's items over its background in one ARGB32-premultiplied picture, the pixels
// being those of drawing each item with AnnotationRenderer in turn. Finished strokes, shapes and
// text come as patches from the patch cache, blurs from the blur cache; the background's copy and
// the patches are laid over horizontal bands of the picture on the thread pool. Pictures, and
// items too large for a patch, are drawn by a painter in between, in drawing order.
class AnnotationFlattener {
public:
    AnnotationFlattener() = delete;

    // Null when the size is empty. The patch cache keeps only the patches of these items.
    static QImage flatten(const QImage& backgroundImage, const QSizeF& imagePixelSize,
        const QList<AnnotationItem>& items, AnnotationPatchCache& patches, AnnotationBlurCache* blurs,
        quint64 backgroundGeneration);
};
