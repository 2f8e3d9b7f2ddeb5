#pragma once

#include <QList>
#include <QPointF>

#include <optional>

class DrawingCanvasHost;
class DrawingItemFactory;

// The polygon tool of a canvas: vertices placed one click at a time, closed by a double-click or a
// click near the first vertex. While open, the vertices and the pointer trailing them are live
// drafts in the pages store so that every display shows them, and the settings' polygon flag is on.
class DrawingPolygonTool {
public:
    static constexpr qreal closeThreshold = 14; // view points

    DrawingPolygonTool(DrawingCanvasHost& host, const DrawingItemFactory& factory);

    const QList<QPointF>& vertices() const { return vertices_; }
    const std::optional<QPointF>& hoverPoint() const { return hover_; }
    bool isOpen() const { return !vertices_.isEmpty(); }

    // A click at logical point p with the click count of its press.
    void handleClick(QPointF p, int clickCount);
    // Turns the open polygon into an item, or drops it with fewer than two vertices.
    void commit();
    // Drops the open polygon without an item.
    void drop();
    // The pointer moved to logical point p while the polygon is open.
    void setHoverPoint(QPointF p);
    // Publishes the polygon flag and (on an input canvas) the live draft.
    void publish();

private:
    void reset();

    DrawingCanvasHost& host_;
    const DrawingItemFactory& factory_;
    QList<QPointF> vertices_;
    std::optional<QPointF> hover_;
};
