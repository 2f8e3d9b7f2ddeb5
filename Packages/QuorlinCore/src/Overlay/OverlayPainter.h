#pragma once

#include <QuorlinCore/Overlay/KeyDisplayPosition.h>
#include <QuorlinCore/Overlay/OverlayEffectItems.h>

#include <QColor>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <functional>

class OverlaySettingsProviding;
class QImage;

// Paints the pointer effects of one overlay view: spotlight, cursor halo, laser pointer with its
// trail, click rings or paws, and the row of key captions. Points are view coordinates (origin
// bottom-left, y up) in a view of `viewSize`; the painter paints on a y-down device of that size.
// Ages are measured against `now` (MediaClock seconds).
class OverlayPainter {
public:
    static constexpr double laserTrailDuration = 0.34;
    static constexpr double keyDisplayDuration = 1.8;
    static constexpr double keyFadeDuration = 0.35;

    OverlayPainter(QPainter& painter, const OverlaySettingsProviding& settings, const QSizeF& viewSize, double now);

    void drawSpotlight(const QPointF& cursor);
    // The spotlight within `part` of the device only (device-independent pixels, y down), each of
    // its pixels written once in `mode`: CompositionMode_Source copies it over whatever the part
    // held, SourceOver dims what was painted beneath (a picture of the screen).
    void drawSpotlight(const QPointF& cursor, const QRect& part, QPainter::CompositionMode mode);
    void drawCursorHalo(const QPointF& cursor);
    void drawLaserPointer(const QPointF& cursor, const QList<LaserTrailPoint>& trail);
    void drawClicks(const QList<ClickEffect>& clicks);
    // `blends`: whether what is painted shows over what lies beneath. Where it does not (no
    // compositing manager and no picture of the screen beneath) a fading capsule would darken
    // towards black over the desktop: captions then stay whole until they go.
    void drawKeyPresses(const QList<KeyPressEntry>& entries, bool blends = true);

    // One capsule of the caption row: its rectangle (view coordinates, y up), text and alpha.
    struct Capsule {
        QRectF rect;
        QString text;
        qreal alpha = 1;
        bool hasModifier = false;
    };
    // A ring `width` wide around the circle of `radius` about `centre` (device points, y down), in
    // `color`, as the painter strokes that circle with that pen, antialiased. Its pixels are worked
    // out here and copied: the painter hands a stroke as large as a click's ring to worker threads,
    // which at animation rate costs far more than the ring itself.
    void drawRing(const QPointF& centre, qreal radius, qreal width, const QColor& color);

    // The caption row laid out for a view of that size: newest entry leftmost.
    static QList<Capsule> layoutKeyPresses(
        const QList<KeyPressEntry>& entries, KeyDisplayPosition position, const QSizeF& viewSize, double now);

private:
    enum class Sprite { halo, spotlight };
    // The whole-pixel square around `centre` that reaches `reach` from it on every side.
    static QRect spriteSquare(const QPointF& centre, qreal reach);
    // The picture of `size` that `draw` makes around `at`, kept while nothing it depends on
    // changes.
    const QImage& sprite(Sprite kind, const QSize& size, const QPointF& at, qreal radius, const QColor& color,
        qreal opacity, const std::function<void(QPainter&, const QPointF&)>& draw);
    QPointF toDevice(const QPointF& viewPoint) const;
    QRectF toDevice(const QRectF& viewRect) const;

    QPainter& m_painter;
    const OverlaySettingsProviding& m_settings;
    QSizeF m_size;
    double m_now;
};
