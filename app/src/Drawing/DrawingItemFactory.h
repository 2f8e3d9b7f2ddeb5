#pragma once

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QList>
#include <QPointF>

#include <optional>

class DrawingCanvasGeometry;
class DrawingCanvasSettings;

// Builds new drawn items from the drawing settings in force: colours, widths (converted to logical
// lengths for the canvas), fill, styles, opacity, creation time and lifetime.
class DrawingItemFactory {
public:
    DrawingItemFactory(const DrawingCanvasSettings& settings, const DrawingCanvasGeometry& geometry);

    // The auto-fade duration while auto-fade is on, else no lifetime.
    std::optional<double> lifetimeForCurrentTool() const;
    // The item a drag with `tool` starts at logical point p: a one-point stroke or a p-to-p shape.
    // No value for tools that do not draw by dragging.
    std::optional<DrawnItem> dragItem(DrawingTool tool, QPointF p, double now) const;
    // The next number stamp at logical point c with the given number.
    DrawnItem numberStamp(QPointF c, int number, double now) const;
    DrawnItem polygon(const QList<QPointF>& vertices, double now) const;
    // A text item; its clock starts when its field opened.
    DrawnItem text(QPointF origin, const QString& content, qreal fontSize, const std::optional<QString>& fontName,
        const QColor& color, double createdAt) const;

    // Radius of a number stamp in view points for a line width.
    static qreal stampRadius(qreal lineWidth) { return lineWidth * 1.5 + 14; }

private:
    qreal opacity() const;

    const DrawingCanvasSettings& settings_;
    const DrawingCanvasGeometry& geometry_;
};
