#pragma once

#include <QuorlinLectureKit/Chrome/PresentationChromeClickGate.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

#include <QuorlinApp/Presentation/PresentationModeView.h>

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppSettings;
class QScreen;

// One floating panel of the presenter's chrome (tool capsule, right capsule, thumbnail strip or
// bottom bar) on the control display. A frameless tool window on every workspace, level 6 (the
// right capsule 7), shown without taking the focus but focused by a click, so Escape and the Ctrl
// shortcuts reach it. It is dragged by any part of it (a drag beyond 4 points does not press the
// button under the pointer), remembers where the capsules were left per display, and keeps every
// placement on screen. The tool capsule's panel hosts any widget as its body and follows the
// widget's size report (a `preferredSizeChanged(QSize)` signal) keeping its top centre.
//
// All frames here are in Qt's global coordinates; the saved points are converted to the stored
// y-up convention at the store.
class PresentationChromeWindow : public QWidget {
    Q_OBJECT
public:
    PresentationChromeWindow(
        PresentationChromeSlot slot, QScreen* screen, AppSettings* settings, PresentationModeView::Callbacks callbacks);
    ~PresentationChromeWindow() override;

    PresentationChromeSlot slot() const { return slot_; }
    quint32 displayID() const { return displayID_; }
    QScreen* targetScreen() const { return targetScreen_; }
    PresentationModeView* view() const { return view_; }
    std::optional<qreal> lastRightCapsuleMaxX() const { return lastRightCapsuleMaxX_; }
    std::optional<QPointF> lastToolCapsuleAnchor() const { return lastToolCapsuleAnchor_; }
    RightCapsuleAnchorMode lastAppliedRightCapsuleAnchorMode() const { return lastAppliedMode_; }
    const PresentationChromeClickGate& clickGate() const { return clickGate_; }

    // Hosts a widget as the panel's body (tool capsule); a `preferredSizeChanged(QSize)` signal
    // of the widget, when it has one, resizes the panel.
    void setContentWidget(QWidget* content);

    // Resizes a capsule panel to a measured size (other slots ignore it).
    void applyToolCapsuleContentSize(const QSizeF& size, RightCapsuleAnchorMode mode);
    void applyToolsMinimizedState(bool minimized);
    void scheduleBottomChromeResize();
    void resizeBottomChromeToCurrentState();
    // The bottom panels of every presenter display follow the thumbnails switch.
    static void scheduleVisibleBottomChromeResize();

    // Ends the panel's reactions to the settings (before it is closed).
    void dropSubscriptions();

    // The first frame of a panel (Qt coordinates): saved points are y-up global, converted with
    // the primary screen's height; every placement is kept 8 points inside the visible frame.
    struct Placement {
        QRectF frame;
        std::optional<QPointF> toolCapsuleAnchor; // top centre, Qt
        std::optional<qreal> rightCapsuleMaxX;
    };
    static Placement initialPlacement(PresentationChromeSlot slot, const QRectF& visibleFrame, qreal primaryHeight,
        bool showsTray, std::optional<QPointF> savedToolCapsuleAnchor, std::optional<QPointF> savedOrigin);
    // A capsule's new frame for a measured size; nothing when it would not change.
    static std::optional<QRectF> toolCapsuleFrame(
        const QRectF& frame, const QSizeF& size, const QPointF& anchor, const QRectF& visibleFrame);
    static std::optional<QRectF> rightCapsuleFrame(const QRectF& frame, const QSizeF& size, RightCapsuleAnchorMode mode,
        std::optional<qreal> lastMaxX, const QRectF& visibleFrame);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void followContentSize(const QSize& size);
    void refreshMask();

private:
    QRectF visibleFrame() const;
    void setFrame(const QRectF& frame);
    void handleDidMove();
    void applyRightCapsuleWidth(RightCapsuleAnchorMode mode);
    void followTray();

    const PresentationChromeSlot slot_;
    quint32 displayID_ = 0;
    QPointer<AppSettings> settings_;
    QPointer<QScreen> targetScreen_;
    PresentationModeView::Callbacks callbacks_;
    PresentationModeView* view_ = nullptr;
    std::optional<qreal> lastRightCapsuleMaxX_;
    RightCapsuleAnchorMode lastAppliedMode_ = RightCapsuleAnchorMode::maxX;
    std::optional<QPointF> lastToolCapsuleAnchor_;
    PresentationChromeClickGate clickGate_;
    QPoint dragWindowStart_;
    QList<QMetaObject::Connection> subscriptions_;
    bool applyingFrame_ = false;
    QRect lastAppliedFrame_;
    // Last values seen, so repeated equal values cause nothing.
    std::optional<bool> lastOverlayOpen_;
    std::optional<bool> lastMinimized_;
    std::optional<bool> lastRecording_;
    std::optional<bool> lastPassThrough_;
    std::optional<bool> lastShowsTray_;
};
