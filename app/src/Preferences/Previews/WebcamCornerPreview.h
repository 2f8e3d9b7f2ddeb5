#pragma once

#include "Preferences/Kit/AnyShape.h"
#include "Preferences/Previews/PreviewFrame.h"

#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

// The webcam page's mock screen: a 64 × 64 bubble (warm gradient, camera symbol) in the chosen
// corner, 18 in from its two edges, masked by the chosen shape (a circle, or 12-radius corners)
// and outlined 2 wide in white. The bubble cannot be dragged: the caption describes the real
// overlay.
class WebcamCornerPreview : public PreviewFrame {
    Q_OBJECT
public:
    struct Inputs {
        WebcamPIPWindow::Corner corner = WebcamPIPWindow::Corner::bottomRight;
        WebcamPIPWindow::Shape shape = WebcamPIPWindow::Shape::circle;
    };
    static constexpr int contentHeight = 170;
    static constexpr qreal bubbleSide = 64;
    static constexpr qreal bubbleInset = 18;

    explicit WebcamCornerPreview(std::function<Inputs()> inputs, QWidget* parent = nullptr);
    void refresh() override;
    const Inputs& shown() const { return shown_; }

    // The bubble's square in a mock screen.
    static QRectF bubbleRect(WebcamPIPWindow::Corner corner, const QRectF& screen);
    // The mask: a circle, or a rounded rectangle of radius 12.
    static AnyShape maskShape(WebcamPIPWindow::Shape shape);

protected:
    void paintContent(QPainter& painter, const QRectF& screen) override;

private:
    std::function<Inputs()> inputs_;
    Inputs shown_;
};
