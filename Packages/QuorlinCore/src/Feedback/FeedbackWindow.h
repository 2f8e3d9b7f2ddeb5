#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QTimer;

// The common part of the three short-lived feedback windows (toast, ready bubble, announcement):
// a borderless, transparent, click-through window that never takes focus, floats at the feedback
// level on every workspace, fades in, stays for its duration and fades out, then closes and
// deletes itself. Nothing replaces or reuses a feedback window: every message gets its own.
// Without a compositing manager the window cannot blend with what is below it: it shows a
// picture of the screen under it, taken as it is presented, behind its content (and no fade).
class FeedbackWindow : public QWidget {
    Q_OBJECT
public:
    // The window in Qt coordinates (y down); the caller places it with setGeometry.
    FeedbackWindow(const QSize& size, double fadeInSeconds, double fadeOutSeconds);

    // Starts at opacity 0, orders itself front without activating anything, fades in, and
    // dismisses itself `duration` seconds after the fade-in started.
    void present(double duration);
    // Fades out, then hides, closes and deletes itself. A second call does nothing.
    void dismiss();

    double fadeInSeconds() const { return fadeInSeconds_; }
    double fadeOutSeconds() const { return fadeOutSeconds_; }
    bool isDismissing() const { return dismissing_; }
    // The running fade (tests finish it by setting its time to the end); nullptr when none runs.
    QVariantAnimation* fadeAnimation() const { return fade_; }
    // The one-shot timer that ends the window; nullptr before `present`.
    QTimer* fadeTimer() const { return fadeTimer_; }
    // The picture of the screen under the window when no compositing manager runs; null otherwise.
    const QPixmap& underlay() const { return underlay_; }

protected:
    // Mascot windows start and stop their animation clock here.
    virtual void willPresent() { }
    virtual void willDismiss() { }
    void paintEvent(QPaintEvent* event) override;

private:
    void animateOpacity(double to, double seconds);

    double fadeInSeconds_;
    double fadeOutSeconds_;
    QTimer* fadeTimer_ = nullptr;
    QPointer<QVariantAnimation> fade_;
    bool dismissing_ = false;
    QPixmap underlay_;
};
