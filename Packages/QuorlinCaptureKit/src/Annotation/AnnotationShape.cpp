#include <QuorlinCaptureKit/Annotation/AnnotationShape.h>

namespace {

using AnnotationShapes::Overloaded;

} // namespace

AnnotationShape shiftedShape(const AnnotationShape& shape, double dx, double dy)
{
    const QPointF d(dx, dy);
    using namespace AnnotationShapes;
    return std::visit(Overloaded {
                          [&](Brush s) -> AnnotationShape {
                              for (QPointF& p : s.points)
                                  p += d;
                              return s;
                          },
                          [&](Arrow s) -> AnnotationShape {
                              return Arrow { s.from + d, s.to + d };
                          },
                          [&](Rect s) -> AnnotationShape { return Rect { s.frame.translated(d) }; },
                          [&](Ellipse s) -> AnnotationShape { return Ellipse { s.frame.translated(d) }; },
                          [&](Line s) -> AnnotationShape {
                              return Line { s.from + d, s.to + d };
                          },
                          [&](Text s) -> AnnotationShape {
                              s.origin += d;
                              return s;
                          },
                          [&](Blur s) -> AnnotationShape {
                              s.frame.translate(d);
                              return s;
                          },
                          [&](Image s) -> AnnotationShape {
                              s.frame.translate(d);
                              return s;
                          },
                      },
        shape);
}
