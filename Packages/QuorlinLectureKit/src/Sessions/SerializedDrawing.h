#pragma once

#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The storable twins of drawn items that session files carry. Points are copied as the pages
// store keeps them (slide-normalized, y upward); numbers compare exactly.

struct SerializedPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const SerializedPoint&) const = default;
};

struct SerializedColor {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    SerializedColor() = default;
    SerializedColor(double red, double green, double blue, double alpha)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }
    // The colour's RGB components (converted to RGB when held in another model).
    explicit SerializedColor(const QColor& color);
    // An sRGB colour of the components, each limited to 0...1.
    QColor qColor() const;
    bool operator==(const SerializedColor&) const = default;
};

struct SerializedShape {
    // The stored cases, in declaration order.
    enum class Kind {
        brush,
        highlighter,
        line,
        arrow,
        rect,
        ellipse,
        polygon,
        diamond,
        numberStamp,
        text,
        spotlightBox
    };

    Kind kind = Kind::brush;
    QList<SerializedPoint> points; // brush, highlighter, polygon
    SerializedPoint from; // two-point cases; the centre of a stamp; the origin of a text
    SerializedPoint to; // two-point cases
    qint64 number = 0; // numberStamp
    double size = 0.0; // stamp radius or font size
    QString content; // text

    bool operator==(const SerializedShape&) const = default;

    // The stored form of a live shape: a recognized shape stores its inner shape, a text drops its
    // font name (the item keeps it). Every live case has one.
    static std::optional<SerializedShape> fromDrawShape(const DrawShape& shape);
    // The live shape; a text gets `fontName`.
    DrawShape drawShape(const std::optional<QString>& fontName) const;

    static QString caseName(Kind kind);
    static std::optional<Kind> kindNamed(const QString& name);
};

struct SerializedDrawnItem {
    SerializedShape shape;
    SerializedColor color;
    std::optional<SerializedColor> fillColor;
    double lineWidth = 0.0;
    bool filled = false;
    std::optional<DrawFillStyle> fillStyle; // absent: solid
    std::optional<DrawLineStyle> lineStyle; // absent: solid
    std::optional<bool> cornerRound; // absent: rounded; only false is written
    std::optional<double> opacity; // absent: fully opaque
    std::optional<QString> fontName; // text shapes only

    bool operator==(const SerializedDrawnItem&) const = default;

    // The stored form of a live item; identity, creation time and lifetime are not kept.
    static std::optional<SerializedDrawnItem> fromItem(const DrawnItem& item);
    // A live item with a fresh identity, creation time 0 and no lifetime; opacity limited to 0...1.
    DrawnItem drawnItem() const;
    // The same with the given identity (a null one for an item only drawn: making identities costs).
    DrawnItem drawnItem(const QUuid& id) const;
};
