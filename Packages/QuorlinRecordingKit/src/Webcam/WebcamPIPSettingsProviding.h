#pragma once

#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

// The webcam overlay's settings as the overlay window reads and writes them; the application's
// settings object implements it (each write is stored at once).
class WebcamPIPSettingsProviding {
public:
    virtual ~WebcamPIPSettingsProviding() = default;

    virtual bool webcamPIPEnabled() const = 0;
    virtual void setWebcamPIPEnabled(bool enabled) = 0;
    virtual WebcamPIPWindow::Corner webcamPIPCorner() const = 0;
    virtual void setWebcamPIPCorner(WebcamPIPWindow::Corner corner) = 0;
    virtual WebcamPIPWindow::Shape webcamPIPShape() const = 0;
    virtual void setWebcamPIPShape(WebcamPIPWindow::Shape shape) = 0;
};
