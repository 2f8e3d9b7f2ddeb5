#pragma once

#include <QuorlinCore/Feedback/MascotAnimatedView.h>

#include <QuorlinCore/ViewKit/WrappedText.h>

// The announcement's face (520 × 240): the mascot on the left and a speech bubble whose text
// wraps over as many lines as it needs, pointing at the mascot. A bubble taller than the window
// is cut off at the window's edges.
class QuorlinAnnounceView : public MascotAnimatedView {
    Q_OBJECT
public:
    QuorlinAnnounceView(const QString& message, QWidget* parent);

    static constexpr double introSeconds = 0.36;

    // Geometry at time t in the view's y-up drawing coordinates (origin bottom left).
    struct Frame {
        double progress;
        double rotation;
        QRectF mascot;
        QRectF bubble;
        QRectF text;
    };
    static Frame frameAt(double t, const QSizeF& bounds, const QString& message);
    static WrappedText::Style textStyle();

protected:
    void paintEvent(QPaintEvent* event) override;
};
