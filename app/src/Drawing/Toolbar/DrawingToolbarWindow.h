#pragma once

#include <QuorlinCore/DrawingChrome/DrawingToolbarChromePresentation.h>
#include <QuorlinCore/Lecture/LectureToolbarPosition.h>
#include <QuorlinCore/Time/ClockedDelay.h>

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class DrawingToolbarChromeState;
class DrawingToolbarContentView;
class FloatingPanelDragActionGate;

// The floating window of the drawing tool palette: 970 × 150 expanded, 128 × 44 as the compact
// capsule. It never takes focus, floats above the drawing windows on every workspace, moves when
// dragged (a press that travels more than 4 points; its release presses nothing) and places
// itself in the top or bottom slot of the tool display, kept clear of frames it must avoid.
// A click on the lecture-theme hot spot of the expanded palette cycles the lecture theme (a
// control under the pointer takes the click instead). When "fade when idle" is on, the palette
// stays opaque for 7 s after it appears and then turns translucent while the pointer is not on
// it (with a compositing manager; without one it stays opaque).
// Geometry here is Qt's (y down, global).
class DrawingToolbarWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize expandedSize { 970, 150 };
    static constexpr QSize compactSize { 128, 44 };
    static constexpr qreal edgeMargin = 8;
    static constexpr qreal avoidanceGap = 12;
    static constexpr qreal avoidanceReach = 96;
    static constexpr qreal clickDragThreshold = 4;
    static inline const QString savedOriginKey = QStringLiteral("drawingToolbar.savedOrigin");
    static constexpr double idleDelaySeconds = 7;
    static constexpr double idleOpacity = 0.45;

    explicit DrawingToolbarWindow(AppSettings& settings);
    ~DrawingToolbarWindow() override;

    DrawingToolbarChromeState& chromeState() const { return *chromeState_; }
    DrawingToolbarContentView* contentView() const { return content_; }

    void position(QScreen* screen, LectureToolbarPosition slot, const QList<QRectF>& avoiding);
    // Switches to the capsule centred on the point (global, y down).
    void positionCompact(const QPointF& point, QScreen* screen);
    // Placed at the point with the target shape's size (the chrome shortcut).
    void positionAt(
        const QPointF& point, QScreen* screen, DrawingToolbarChromePresentation target, const QList<QRectF>& avoiding);
    bool isCompactPresentation() const;
    static bool isCompactFrame(const QSizeF& frame, DrawingToolbarChromePresentation presentation);
    QScreen* lastScreen() const { return lastScreen_; }

    // The area the window may occupy on a visible frame for its size.
    static QRectF usableVisibleRect(const QRectF& visible, const QSizeF& size, const QList<QRectF>& avoiding);
    // The default centre for a slot.
    static QPointF slotCenter(const QRectF& area, LectureToolbarPosition slot);
    // The frame of that size centred on the point, kept 8 points inside the area (8 points from
    // the left and bottom edges in an area too small for it).
    static QRectF frame(const QSizeF& size, const QPointF& center, const QRectF& area);
    // The lecture-theme hot spot of the expanded palette, in window coordinates.
    static QRectF hotSpot(const QSizeF& size);

    // Writes the origin (global, y up: the bottom-left corner) under "drawingToolbar.savedOrigin".
    static void saveOrigin(const QPointF& yUpOrigin);
    // The move save runs after this delay once moves stop (tests replace the timer's interval).
    QTimer& moveSaveTimer() { return moveSave_; }

    // The opaque spell after showing (tests poll it on the media clock).
    ClockedDelay& idleDelay() { return idleDelay_; }
    bool isIdleFaded() const { return idleFaded_; }
    // The pointer entered or left the palette.
    void setPointerInside(bool inside);

    // Frames other windows want the capsule to keep clear of (global, y down); the newest only.
    void slideNavFrameChanged(const QRectF& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSizeF sizeFor(DrawingToolbarChromePresentation presentation) const;
    QRectF areaFor(QScreen* screen, DrawingToolbarChromePresentation presentation) const;
    QPointF currentCenter(const QRectF& area, DrawingToolbarChromePresentation presentation) const;
    void applyFrame(const QRectF& frame);
    void presentationChanged(DrawingToolbarChromePresentation value);
    void applyShape();
    void updateMask();
    void updateIdleOpacity();

    AppSettings& settings_;
    DrawingToolbarChromeState* chromeState_;
    DrawingToolbarContentView* content_;
    FloatingPanelDragActionGate* gate_;
    QPointer<QScreen> lastScreen_;
    LectureToolbarPosition lastSlot_ = LectureToolbarPosition::top;
    bool hasResolvedInitialFrame_ = false;
    QList<QRectF> avoidanceFrames_;
    std::optional<QPointF> hotSpotPress_;
    QPoint dragStartWindowPosition_;
    bool dragging_ = false;
    QTimer moveSave_;
    ClockedDelay idleDelay_;
    bool idleSpellOver_ = false;
    bool pointerInside_ = false;
    bool idleFaded_ = false;
};
