#include "Drawing/DrawingItemFactory.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasSettings.h"

#include <QUuid>

#include <algorithm>

DrawingItemFactory::DrawingItemFactory(const DrawingCanvasSettings& settings, const DrawingCanvasGeometry& geometry)
    : settings_(settings)
    , geometry_(geometry)
{
}

std::optional<double> DrawingItemFactory::lifetimeForCurrentTool() const
{
    if (!settings_.drawAutoFadeEnabled())
        return std::nullopt;
    return settings_.drawAutoFadeDuration();
}

qreal DrawingItemFactory::opacity() const
{
    return std::clamp<qreal>(settings_.drawOpacity(), 0, 1);
}

std::optional<DrawnItem> DrawingItemFactory::dragItem(DrawingTool tool, QPointF p, double now) const
{
    std::optional<DrawShape> shape;
    bool closedShape = false;
    bool ownLineStyle = true;
    switch (tool) {
    case DrawingTool::brush:
        shape = DrawShape::brush({ p });
        ownLineStyle = false;
        break;
    case DrawingTool::highlighter:
        shape = DrawShape::highlighter({ p });
        ownLineStyle = false;
        break;
    case DrawingTool::line:
        shape = DrawShape::line(p, p);
        break;
    case DrawingTool::arrow:
        shape = DrawShape::arrow(p, p);
        break;
    case DrawingTool::rect:
        shape = DrawShape::rect(p, p);
        closedShape = true;
        break;
    case DrawingTool::ellipse:
        shape = DrawShape::ellipse(p, p);
        closedShape = true;
        break;
    case DrawingTool::diamond:
        shape = DrawShape::diamond(p, p);
        closedShape = true;
        break;
    case DrawingTool::spotlightBox:
        // Spotlight boxes are white, 2 points wide and never fade.
        return DrawnItem(QUuid::createUuid(), DrawShape::spotlightBox(p, p), QColor(Qt::white), std::nullopt,
            geometry_.toLogicalLength(2), false, settings_.drawFillStyle(), settings_.effectiveLineStyle(),
            settings_.drawCornerRound(), opacity(), now, std::nullopt);
    default:
        return std::nullopt;
    }
    const bool filled = closedShape && settings_.drawFilled();
    return DrawnItem(QUuid::createUuid(), *shape, settings_.drawColor(),
        filled ? std::optional<QColor>(settings_.drawBackgroundColor()) : std::nullopt,
        geometry_.toLogicalLength(settings_.drawLineWidth()), filled, settings_.drawFillStyle(),
        ownLineStyle ? settings_.effectiveLineStyle() : DrawLineStyle::solid, settings_.drawCornerRound(), opacity(),
        now, lifetimeForCurrentTool());
}

DrawnItem DrawingItemFactory::numberStamp(QPointF c, int number, double now) const
{
    const qreal radius = geometry_.toLogicalLength(stampRadius(settings_.drawLineWidth()));
    return DrawnItem(QUuid::createUuid(), DrawShape::numberStamp(c, number, radius), settings_.drawColor(),
        std::nullopt, geometry_.toLogicalLength(2), true, DrawFillStyle::solid, DrawLineStyle::solid, true, opacity(),
        now, lifetimeForCurrentTool());
}

DrawnItem DrawingItemFactory::polygon(const QList<QPointF>& vertices, double now) const
{
    const bool filled = settings_.drawFilled();
    return DrawnItem(QUuid::createUuid(), DrawShape::polygon(vertices), settings_.drawColor(),
        filled ? std::optional<QColor>(settings_.drawBackgroundColor()) : std::nullopt,
        geometry_.toLogicalLength(settings_.drawLineWidth()), filled, settings_.drawFillStyle(),
        settings_.effectiveLineStyle(), settings_.drawCornerRound(), opacity(), now, lifetimeForCurrentTool());
}

DrawnItem DrawingItemFactory::text(QPointF origin, const QString& content, qreal fontSize,
    const std::optional<QString>& fontName, const QColor& color, double createdAt) const
{
    return DrawnItem(QUuid::createUuid(), DrawShape::text(origin, content, fontSize, fontName), color, std::nullopt, 0,
        false, DrawFillStyle::solid, DrawLineStyle::solid, true, opacity(), createdAt, lifetimeForCurrentTool());
}
