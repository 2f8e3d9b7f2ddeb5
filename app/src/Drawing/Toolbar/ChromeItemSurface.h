#pragma once

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// A damped spring: `response` is the period of its undamped swing in seconds, `dampingFraction`
// the share of critical damping (below 1 it overshoots a little).
struct ChromeSpring {
    double response = 0.2;
    double dampingFraction = 0.7;
};

// One control of a floating tool surface: where it sits, how it draws, what a click does and the
// texts its hover shows.
struct ChromeItem {
    QString id;
    QRectF rect;
    // `hover` is 0 at rest and 1 while hovered; with a hover spring it moves between the two
    // over time (and may overshoot slightly), without one it jumps.
    std::function<void(QPainter&, const QRectF&, qreal hover)> paint;
    std::optional<ChromeSpring> hoverSpring;
    // Empty: the item only draws.
    std::function<void()> action;
    // The application's bubble tooltip, above the control.
    QString bubbleTooltip;
    // The surface's own tooltip line (the palette tray's hover rule).
    QString lineTooltip;
    bool enabled = true;
};

// A painted surface of controls for the floating tool windows: the subclass lays its controls
// out in build(); the surface draws them, tracks the hovered one, and runs a control's action
// when a left press is released on the same enabled control. Whatever shape the controls'
// backgrounds make is the surface's outline (the windows shape themselves to it, so that they
// never cover the display with black where no compositing manager runs).
class ChromeItemSurface : public QWidget {
    Q_OBJECT
public:
    explicit ChromeItemSurface(QWidget* parent = nullptr);

    // Lays the controls out afresh and repaints; the size follows the content.
    void rebuild();
    const QList<ChromeItem>& items() const { return items_; }
    const ChromeItem* item(const QString& id) const;
    // The control's rectangle in surface coordinates.
    std::optional<QRectF> itemRect(const QString& id) const;
    // The painted outline of the backgrounds.
    QPainterPath outline() const { return outline_; }
    QString hoveredId() const { return hoveredId_; }
    // Moves the hover to the control (empty: none), with the leave and enter it implies.
    void setHoveredId(const QString& id);
    // Forgets the current press (its release then does nothing).
    void cancelPress() { pressedId_.clear(); }
    // Whether a press at the point would reach an enabled control.
    bool hasControlAt(const QPointF& point) const;

    // Values that follow their targets along a spring, on the media clock (tests move it). While
    // any moves the surface repaints about 60 times a second; when the last settles,
    // motionsSettled() runs.
    void animate(const QString& key, double target, const ChromeSpring& spring);
    double motionValue(const QString& key, double fallback = 0) const;
    bool isAnimating() const;
    // The drawn hover of a control (see ChromeItem::paint).
    double hoverAmount(const QString& id) const;
    // Repaints and ends the motions that have settled; the frame timer calls it.
    void advanceMotions();

signals:
    void contentResized(QSize size);
    // After every layout (the outline may have changed).
    void rebuilt();

protected:
    // Fills the controls and the content size; adds the backgrounds' shapes to `outline`.
    virtual void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) = 0;
    virtual void paintBackground(QPainter& painter) { Q_UNUSED(painter) }
    virtual void paintForeground(QPainter& painter) { Q_UNUSED(painter) }
    virtual void hoverChanged(const ChromeItem& item, bool inside);
    virtual void motionsSettled() { }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const ChromeItem* itemAt(const QPointF& point) const;
    void layOut();

    QList<ChromeItem> items_;
    QPainterPath outline_;
    QString hoveredId_;
    QString pressedId_;
    bool rebuilding_ = false;
    bool rebuildAgain_ = false;
    struct Motion {
        double from = 0;
        double to = 0;
        double startedAt = 0;
        ChromeSpring spring;
    };
    QHash<QString, Motion> motions_;
    QTimer frameTimer_;
};

// A surface whose controls a function lays out (the palette's lists and the bar's popovers).
class ChromeFunctionSurface : public ChromeItemSurface {
    Q_OBJECT
public:
    using Builder = std::function<void(QList<ChromeItem>&, QSizeF&, QPainterPath&)>;
    explicit ChromeFunctionSurface(Builder builder, QWidget* parent = nullptr)
        : ChromeItemSurface(parent)
        , builder_(std::move(builder))
    {
    }
    std::function<void(QPainter&)> background;

protected:
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override
    {
        builder_(items, size, outline);
    }
    void paintBackground(QPainter& painter) override
    {
        if (background)
            background(painter);
    }

private:
    Builder builder_;
};

// Opens a list under (or above) an anchor rectangle in global coordinates: a popup frame that
// closes, and deletes itself, on a click outside it. Its surface is shaped to `radius`.
QWidget* openChromePopup(ChromeFunctionSurface* surface, const QRect& anchorGlobal, bool above, qreal radius,
    const QColor& fill, const QColor& stroke);
