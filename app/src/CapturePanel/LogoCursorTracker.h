#pragma once

#include <QuorlinApp/CapturePanel/CursorReferenceMode.h>
#include <QuorlinApp/CapturePanel/LogoTween.h>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class LogoTiming;
class QWidget;

// Turns the pointer's position into the small pupil offset of the mascot: within ±1.7 points
// across and ±1.45 points up and down (y down), aimed from the logo's own rectangle or from the
// top centre of the pointer's screen. Watches the desktop's pointer moves (LogoPointerFeed) and the
// moves over the logo's own window from attach() until stop(). Changes of 0.05 point or less are
// not published. GUI thread only.
class LogoCursorTracker : public QObject {
    Q_OBJECT
public:
    static constexpr double maximumX = 1.7;
    static constexpr double maximumY = 1.45;
    static constexpr double publishThreshold = 0.05;
    static constexpr double returnSeconds = 0.18;
    // How far below the top of a screen the status handle's anchor sits.
    static constexpr double menuBarAnchorDrop = 11;

    LogoCursorTracker(double insetMargin, CursorReferenceMode referenceMode, std::shared_ptr<LogoTiming> timing = {},
        QObject* parent = nullptr);
    ~LogoCursorTracker() override;

    QSizeF pupilOffset() const { return pupilOffset_; }
    double insetMargin() const { return insetMargin_; }
    CursorReferenceMode referenceMode() const { return referenceMode_; }
    bool isTracking() const { return tracking_; }

    // Starts following the pointer for the logo drawn by this view (replacing an earlier view;
    // the monitors are installed once), then updates once from the pointer's current position.
    void attach(QWidget* view);
    // For a logo that no widget hosts (the tray icon): follows the pointer by the screens alone.
    // Only meaningful with cursorScreenMenuBar.
    void attachWithoutView();
    void stop();

    // How often the pupils' move steps (60 a second unless a slower surface asks for less).
    void setStepInterval(double seconds) { stepInterval_ = seconds; }

    // One pointer position (Qt global coordinates). Passed over while the view's window is hidden;
    // its showing looks at the pointer again.
    void update(const QPointF& pointer);

    // Tests: the screens in the platform's order (unset: Qt's screens).
    void setScreens(std::function<QList<QRect>()> screens) { screens_ = std::move(screens); }

signals:
    void pupilOffsetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install();
    // Turns the pupils to the pointer; a pointer that left the view's surroundings makes them glide
    // back to the middle when `glides`, else they are there at once.
    void aim(const QPointF& pointer, bool glides);
    // The frame of the first screen that holds the pointer.
    std::optional<QRect> screenAt(const QPointF& pointer) const;
    void setPupil(const QSizeF& target, bool animated);
    void stepAnimation();

    std::shared_ptr<LogoTiming> timing_;
    double insetMargin_;
    CursorReferenceMode referenceMode_;
    QSizeF pupilOffset_ { 0, 0 };
    QPointer<QWidget> view_;
    QPointer<QWidget> watchedWindow_;
    bool viewless_ = false;
    bool tracking_ = false;
    double stepInterval_ = 1.0 / 60.0;
    QMetaObject::Connection feed_;
    std::function<QList<QRect>()> screens_;
    std::optional<LogoTween> tweenX_;
    std::optional<LogoTween> tweenY_;
    std::optional<quint64> animationWork_;
};
