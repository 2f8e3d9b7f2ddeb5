#pragma once

#include "Drawing/UtilityBar/DrawingUtilityBarView.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppSettings;
class DrawingUtilityBarClickCycle;
class DrawingUtilityBarInteractionState;
class QScreen;

// The floating window of the recording-and-control bar: 38 points high and 96 (minimised), 236
// (recording) or 356 points wide, its top-right corner kept when the width changes. It never
// takes focus, floats above the palette on every workspace and moves when dragged (a press that
// travels more than 4 points; the release then presses nothing). Its place is stored as the
// right edge less 356 and the bottom edge, so that one value serves every width.
class DrawingUtilityBarWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 38;
    static constexpr int referenceWidth = 356;
    static inline const QString savedOriginKey = QStringLiteral("drawingUtilityBar.savedOriginV3");

    DrawingUtilityBarWindow(AppSettings& settings, DrawingUtilityBarView::Actions actions);
    ~DrawingUtilityBarWindow() override;

    DrawingUtilityBarView* view() const { return view_; }
    DrawingUtilityBarInteractionState& interactionState() const { return *interaction_; }

    void position(QScreen* screen, const QList<QRectF>& keepClear = {});
    // The frame for a visible frame (global, y down), with the saved origin (global, y up). Without
    // a saved origin the bar sits at the top right, below any of `keepClear` it would cover there.
    static QRect placement(const QRect& visible, const QSize& size, const std::optional<QPointF>& savedYUp,
        const QList<QRectF>& keepClear = {});
    void resizeForState(bool recording, bool minimized);

    // The saved origin (global, y up): [right edge − 356, bottom edge], exactly two numbers.
    static std::optional<QPointF> loadSavedOrigin();
    static void saveOrigin(const QPointF& yUpOrigin);
    // The saved form of a frame (global, y down).
    static QPointF savedForm(const QRect& frame);
    QTimer& moveSaveTimer() { return moveSave_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QSize currentBarSize() const;
    void updateMask();

    AppSettings& settings_;
    DrawingUtilityBarInteractionState* interaction_;
    DrawingUtilityBarClickCycle* clickCycle_;
    DrawingUtilityBarView* view_;
    QTimer moveSave_;
    QPoint dragStartWindowPosition_;
    std::optional<QPointF> pressGlobal_;
    bool dragging_ = false;
};
