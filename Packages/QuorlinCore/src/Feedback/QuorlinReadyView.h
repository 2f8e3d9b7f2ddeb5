#pragma once

#include <QuorlinCore/Feedback/MascotAnimatedView.h>

// The ready bubble's face (178 × 128): the mascot rising into the lower right, bobbing and
// swaying, and a short speech bubble at the top left that fades in with the intro.
class QuorlinReadyView : public MascotAnimatedView {
    Q_OBJECT
public:
    QuorlinReadyView(const QString& message, QWidget* parent);

    static constexpr double introSeconds = 0.34;

    // Geometry at time t in the view's y-up drawing coordinates (origin bottom left).
    struct Frame {
        double progress;
        double rotation;
        QRectF mascot;
        QRectF bubble;
    };
    static Frame frameAt(double t, const QSizeF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;
};
