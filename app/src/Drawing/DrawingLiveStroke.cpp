#include "Drawing/DrawingLiveStroke.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// A premultiplied colour scaled by a coverage of 0...255, rounded as the raster engine rounds.
QRgb scaled(QRgb colour, uint coverage)
{
    quint32 redBlue = (colour & 0xff00ff) * coverage;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 alphaGreen = ((colour >> 8) & 0xff00ff) * coverage;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// Which way a curve leaves its start.
QPointF leaving(QPointF start, QPointF control, QPointF end)
{
    return control != start ? control - start : end - start;
}

// A round cap: the half of a disc of the pen around `centre` that bulges the way `outward` points.
QPainterPath capAt(QPointF centre, qreal radius, QPointF outward)
{
    // Qt counts arcs' degrees counter-clockwise on the screen (y grows downward).
    const qreal angle = std::atan2(-outward.y(), outward.x()) * 180 / std::numbers::pi;
    QPainterPath cap(centre);
    cap.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), angle - 90, 180);
    cap.closeSubpath();
    return cap;
}

} // namespace

void DrawingLiveStroke::setCanvas(const QSize& pixelSize, qreal pixelRatio)
{
    if (pixelSize == pixelSize_ && pixelRatio == pixelRatio_)
        return;
    clear();
    pixelSize_ = pixelSize;
    pixelRatio_ = pixelRatio;
}

bool DrawingLiveStroke::paint(
    QPainter& painter, const DrawnItem& item, const SlideComposer::Mapping& mapping, double now)
{
    const std::optional<SlideComposer::FreehandInk> ink = SlideComposer::freehandInk(item, mapping, now);
    if (!ink || ink->points.size() < 2 || pixelSize_.isEmpty())
        return false;
    // The canvas's device pixels must be the painter's, moved by whole pixels at most (a widget's
    // own paint, or a render into part of a picture).
    const QTransform device = painter.deviceTransform();
    const QPoint offset(int(std::lround(device.dx())), int(std::lround(device.dy())));
    if (device.type() > QTransform::TxScale || std::abs(device.m11() - pixelRatio_) > 1e-9
        || std::abs(device.m22() - pixelRatio_) > 1e-9 || std::abs(device.dx() - offset.x()) > 1e-6
        || std::abs(device.dy() - offset.y()) > 1e-6)
        return false;

    const QList<QPointF>& points = ink->points;
    if (!follows(item, points, ink->width, mapping.rect()))
        start(item, ink->width, mapping.rect());
    keepCurvesUpTo(points);

    // The piece to the last point, which the next point bends into a curve, and the end's cap,
    // over what is kept there. A stroke of two points is that piece alone, with both caps.
    const qsizetype count = points.size();
    const QPointF from = count == 2 ? points.first() : (points.at(count - 2) + points.at(count - 1)) / 2;
    QPainterPath last(from);
    last.lineTo(points.last());
    QPainterPath caps = capAt(points.last(), width_ / 2, points.last() - from);
    if (count == 2)
        caps.addPath(capAt(from, width_ / 2, from - points.last()));
    const QRect lastPlace = placeOf(last.controlPointRect().united(caps.controlPointRect()));
    QImage lastCoverage = coverage_.copy(lastPlace);
    add(lastCoverage, lastPlace.topLeft(), last, caps);

    // The device pixels this paint reaches, in the canvas's pixels.
    QRegion part(QRect(QPoint(0, 0), pixelSize_));
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        part &= engine->systemClip().translated(-offset);
    if (painter.hasClipping())
        part &= device.mapRect(painter.clipBoundingRect()).toAlignedRect().translated(-offset);
    part &= covered_.united(lastPlace);
    if (part.isEmpty())
        return true;

    std::array<QRgb, 256> shades;
    const QRgb colour = qPremultiply(ink->color.rgba());
    for (uint coverage = 0; coverage < shades.size(); ++coverage)
        shades[coverage] = scaled(colour, coverage);

    painter.save();
    painter.setOpacity(ink->alpha);
    painter.setCompositionMode(ink->mode);
    const QTransform toLogical = device.inverted();
    for (const QRect& rect : part) {
        QImage tile(rect.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < rect.height(); ++y) {
            const int row = rect.y() + y;
            QRgb* out = reinterpret_cast<QRgb*>(tile.scanLine(y));
            const uchar* kept = coverage_.constScanLine(row) + rect.x();
            for (int x = 0; x < rect.width(); ++x)
                out[x] = shades[kept[x]];
            if (row < lastPlace.top() || row > lastPlace.bottom())
                continue;
            const uchar* withLast = lastCoverage.constScanLine(row - lastPlace.y());
            const int right = std::min(rect.right(), lastPlace.right());
            for (int x = std::max(rect.left(), lastPlace.left()); x <= right; ++x)
                out[x - rect.x()] = shades[withLast[x - lastPlace.x()]];
        }
        tile.setDevicePixelRatio(pixelRatio_);
        painter.drawImage(toLogical.map(QPointF(rect.topLeft() + offset)), tile);
    }
    painter.restore();
    return true;
}

void DrawingLiveStroke::clear()
{
    coverage_ = QImage();
    points_.clear();
    keptCurves_ = 0;
    covered_ = QRect();
}

bool DrawingLiveStroke::follows(
    const DrawnItem& item, const QList<QPointF>& points, qreal width, const QRectF& place) const
{
    // A stroke's points only grow at its end while it keeps its id: its first point and the last
    // ones whose curves are kept stand for the rest.
    const qsizetype kept = points_.size();
    return !coverage_.isNull() && item.id() == id_ && item.shape().kind() == kind_ && width == width_ && place == place_
        && kept >= 2 && points.size() >= kept && points.first() == points_.first()
        && points.at(kept - 2) == points_.at(kept - 2) && points.at(kept - 1) == points_.at(kept - 1);
}

void DrawingLiveStroke::start(const DrawnItem& item, qreal width, const QRectF& place)
{
    clear();
    coverage_ = QImage(pixelSize_, QImage::Format_Alpha8);
    coverage_.fill(0);
    id_ = item.id();
    kind_ = item.shape().kind();
    width_ = width;
    place_ = place;
}

void DrawingLiveStroke::keepCurvesUpTo(const QList<QPointF>& points)
{
    // Curve i bends at point i, from the midpoint before it (the first point for the first curve)
    // to the midpoint after it; the curves meet in the same direction, so their pieces of the pen,
    // cut square, fit end to end. Coverage adds up where pieces meet or cross and stops at full,
    // as it does where the stroke's whole outline overlaps itself.
    for (qsizetype i = keptCurves_ + 1; i + 1 < points.size(); ++i) {
        const QPointF start = i == 1 ? points.first() : (points.at(i - 1) + points.at(i)) / 2;
        const QPointF end = (points.at(i) + points.at(i + 1)) / 2;
        QPainterPath curve(start);
        curve.quadTo(points.at(i), end);
        QPainterPath caps;
        if (i == 1)
            caps = capAt(start, width_ / 2, -leaving(start, points.at(i), end));
        const QRect place = placeOf(curve.controlPointRect().united(caps.controlPointRect()));
        add(coverage_, QPoint(0, 0), curve, caps);
        covered_ |= place;
    }
    keptCurves_ = std::max<qsizetype>(keptCurves_, points.size() - 2);
    points_ = points;
}

QRect DrawingLiveStroke::placeOf(const QRectF& path) const
{
    // Half the pen from the path, antialiasing a pixel more.
    const qreal reach = width_ / 2 + 2;
    const QRectF box = path.adjusted(-reach, -reach, reach, reach);
    return QRectF(box.topLeft() * pixelRatio_, box.size() * pixelRatio_).toAlignedRect()
        & QRect(QPoint(0, 0), pixelSize_);
}

void DrawingLiveStroke::add(QImage& coverage, QPoint origin, const QPainterPath& piece, const QPainterPath& caps) const
{
    QPainterPathStroker pen;
    pen.setWidth(width_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    addFilled(coverage, origin, pen.createStroke(piece));
    // Filled apart from the piece: an outline and a cap that run opposite ways would cancel in the
    // pixels where they meet if filled as one path.
    if (!caps.isEmpty())
        addFilled(coverage, origin, caps);
}

void DrawingLiveStroke::addFilled(QImage& coverage, QPoint origin, const QPainterPath& area) const
{
    const QRect place = placeOf(area.controlPointRect()).intersected(QRect(origin, coverage.size()));
    if (place.isEmpty())
        return;
    QImage added(place.size(), QImage::Format_Alpha8);
    added.fill(0);
    {
        QPainter painter(&added);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(QTransform(pixelRatio_, 0, 0, pixelRatio_, -place.x(), -place.y()));
        painter.fillPath(area, Qt::black);
    }
    for (int y = 0; y < place.height(); ++y) {
        uchar* kept = coverage.scanLine(place.y() - origin.y() + y) + (place.x() - origin.x());
        const uchar* more = added.constScanLine(y);
        for (int x = 0; x < place.width(); ++x)
            kept[x] = uchar(std::min(255, kept[x] + more[x]));
    }
}
