#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// The webcam picture-in-picture overlay of screen recording. For now it carries only the two
// placement choices the settings store keeps; the window itself grows here.
class WebcamPIPWindow {
public:
    // The screen corner the overlay sits in, in the order of its context menu.
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
    // The mask of the overlay.
    enum class Shape { circle, rounded };

    WebcamPIPWindow() = delete;
};

// The case names ("topLeft", …, "circle", "rounded").
QString rawValue(WebcamPIPWindow::Corner corner);
QString displayName(WebcamPIPWindow::Corner corner);
QString rawValue(WebcamPIPWindow::Shape shape);
QString displayName(WebcamPIPWindow::Shape shape);
template <> std::optional<WebcamPIPWindow::Corner> fromRawValue<WebcamPIPWindow::Corner>(const QString& rawValue);
template <> QList<WebcamPIPWindow::Corner> allCases<WebcamPIPWindow::Corner>();
template <> std::optional<WebcamPIPWindow::Shape> fromRawValue<WebcamPIPWindow::Shape>(const QString& rawValue);
template <> QList<WebcamPIPWindow::Shape> allCases<WebcamPIPWindow::Shape>();
