#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

// The round magnifier that follows the pointer in the area selector: the frozen picture of the
// display around the pointer ten times enlarged, a red square on the pixel under the pointer, and
// that pixel's position and colour in a box under the lens. Never takes pointer events.
//
// The host places it by `setLoupeFrame`: a 150 × 184 frame (lens on top, info box below). The
// widget itself is wider than that frame by `overhang` on each side, so that an info box wider
// than the lens is not cut off.
class RegionSelectorLoupe : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal loupeDiameter = 150;
    static constexpr qreal infoBoxHeight = 26;
    static constexpr qreal infoBoxSpacing = 8;
    static constexpr qreal totalHeight = 184;
    static constexpr qreal zoomFactor = 10;
    static constexpr qreal cursorOffset = 24;
    static constexpr int overhang = 40;

    explicit RegionSelectorLoupe(QWidget* parent = nullptr);

    // The frozen picture of the display, at any multiple of its size in points. Its pixels are
    // copied once.
    void setSourceImage(const QImage& image);
    const QImage& sourceImage() const { return source_; }
    // The display's size in points.
    void setScreenPointSize(const QSizeF& size);
    QSizeF screenPointSize() const { return screenPointSize_; }
    // The pointer in the host's coordinates (display-local points, y downwards).
    void setCursorLocal(const QPointF& point);
    QPointF cursorLocal() const { return cursorLocal_; }
    // Shown exactly while active.
    void setActive(bool active);
    bool isActive() const { return active_; }
    // Places the 150 × 184 loupe frame in the host's coordinates.
    void setLoupeFrame(const QPointF& topLeft);
    QRectF loupeFrame() const;

    // The sampled pixel: "#RRGGBB" (upper case), or "#------" before the picture has arrived.
    QString currentHex() const { return currentHex_; }
    // The sampled colour; white before any pixel was sampled.
    QColor currentColor() const { return currentColor_; }
    // The sampled pixel's column and row in the picture (before it: the pointer's point).
    QPoint pixelCoord() const { return pixelCoord_; }

    static constexpr const char* placeholderHex = "#------";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSample();
    QRectF lensRect() const;
    void drawFallback(QPainter& painter, const QRectF& lens) const;
    void drawCrosshair(QPainter& painter, const QRectF& lens) const;
    void drawInfoBox(QPainter& painter, const QRectF& lens) const;

    QImage source_;
    QSizeF screenPointSize_;
    QPointF cursorLocal_;
    bool active_ = false;
    QString currentHex_ = QString::fromLatin1(placeholderHex);
    QColor currentColor_ = Qt::white;
    QPoint pixelCoord_;
};
