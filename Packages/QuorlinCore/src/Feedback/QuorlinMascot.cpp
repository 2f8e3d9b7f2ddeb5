#include "Feedback/QuorlinMascot.h"

#include "ViewKit/DropShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

struct Curve {
    QPointF to;
    QPointF control1;
    QPointF control2;
};

constexpr Curve octopusCurves[] = {
    {{64, 120}, {88, 56}, {64, 88}},
    {{78, 148}, {64, 134}, {70, 144}},
    {{60, 192}, {70, 156}, {60, 172}},
    {{70, 204}, {60, 198}, {64, 204}},
    {{80, 188}, {76, 204}, {80, 198}},
    {{92, 162}, {80, 176}, {86, 168}},
    {{90, 200}, {88, 174}, {86, 188}},
    {{104, 204}, {92, 208}, {100, 210}},
    {{102, 178}, {108, 198}, {106, 188}},
    {{110, 168}, {100, 172}, {104, 168}},
    {{120, 184}, {116, 168}, {120, 174}},
    {{130, 206}, {120, 196}, {124, 206}},
    {{140, 184}, {136, 206}, {140, 196}},
    {{150, 168}, {140, 174}, {144, 168}},
    {{158, 178}, {156, 168}, {160, 172}},
    {{156, 204}, {154, 188}, {152, 198}},
    {{170, 200}, {160, 210}, {168, 208}},
    {{168, 162}, {174, 188}, {172, 174}},
    {{180, 188}, {174, 168}, {180, 176}},
    {{190, 204}, {180, 198}, {184, 204}},
    {{200, 192}, {196, 204}, {200, 198}},
    {{182, 148}, {200, 172}, {190, 156}},
    {{196, 120}, {190, 144}, {196, 134}},
    {{128, 56}, {196, 88}, {168, 56}},
};

QColor rgb(qreal r, qreal g, qreal b, qreal a = 1.0)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

void drawBody(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(1.0, 0.541, 0.357));
    painter.drawPath(QuorlinMascot::octopusPath());

    painter.setBrush(rgb(1.0, 0.808, 0.702, 0.88));
    painter.drawEllipse(QRectF(90, 96, 76, 56));

    for (const auto& [point, colour] : QuorlinMascot::suckerDots()) {
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(point.x() - 2.5, point.y() - 2.5, 5, 5));
    }

    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(105, 101, 14, 14));
    painter.drawEllipse(QRectF(137, 101, 14, 14));
    painter.setBrush(rgb(0.102, 0.075, 0.188));
    painter.drawEllipse(QRectF(110, 107, 6, 6));
    painter.drawEllipse(QRectF(142, 107, 6, 6));
}

}  // namespace

const QPainterPath& QuorlinMascot::octopusPath()
{
    static const QPainterPath path = [] {
        QPainterPath p(QPointF(128, 56));
        for (const Curve& curve : octopusCurves)
            p.cubicTo(curve.control1, curve.control2, curve.to);
        p.closeSubpath();
        p.setFillRule(Qt::WindingFill);
        return p;
    }();
    return path;
}

const QVector<std::pair<QPointF, QColor>>& QuorlinMascot::suckerDots()
{
    static const QVector<std::pair<QPointF, QColor>> dots = {
        {{74, 180}, rgb(0.925, 0.761, 1.0)},
        {{80, 170}, rgb(1.0, 0.808, 0.702)},
        {{98, 190}, rgb(0.486, 0.729, 1.0)},
        {{130, 194}, rgb(0.694, 0.902, 0.792)},
        {{160, 190}, rgb(0.761, 1.0, 0.875)},
        {{178, 170}, rgb(1.0, 0.808, 0.702)},
        {{184, 180}, rgb(0.663, 0.424, 0.941)},
    };
    return dots;
}

void QuorlinMascot::draw(QPainter& painter, const QRectF& rect, qreal rotation)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const qreal s = std::min(rect.width() / designWidth, rect.height() / designHeight);
    const QRectF box(rect.center().x() - designWidth * s / 2, rect.center().y() - designHeight * s / 2, designWidth * s,
        designHeight * s);
    // The turned box stays within its circumscribed square; the layer must hold all of it.
    const qreal reach = std::hypot(box.width(), box.height()) / 2;
    const QRectF bounds(rect.center().x() - reach, rect.center().y() - reach, 2 * reach, 2 * reach);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    DropShadow::paint(painter, bounds, {QPointF(0, 4), 14, QColor(0, 0, 0, 71)}, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect.center());
        // Screen y grows downwards here, so a counter-clockwise turn is a negative Qt angle.
        p.rotate(-rotation * 180.0 / M_PI);
        p.translate(-rect.center());
        p.translate(box.topLeft());
        p.scale(s, s);
        p.translate(-60, -56);
        drawBody(p);
    });
    painter.restore();
}
