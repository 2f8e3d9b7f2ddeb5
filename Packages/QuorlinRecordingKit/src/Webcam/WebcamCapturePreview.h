#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class CameraSource;

// Shows the live picture of a camera that somebody else runs: each frame fills the view, keeps its
// aspect ratio and is cropped where it overflows, on black while no frame has come. It never starts
// or stops the camera.
class WebcamCapturePreview : public QWidget {
    Q_OBJECT
public:
    explicit WebcamCapturePreview(CameraSource* camera, QWidget* parent = nullptr);

    // Binds another camera (or none); the view stays.
    void setCamera(CameraSource* camera);
    CameraSource* camera() const { return camera_; }

    // The part of a frame of `frame` size shown in a view of `view` size (centred crop).
    static QRectF sourceRect(const QSizeF& frame, const QSizeF& view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CameraSource> camera_;
    QMetaObject::Connection connection_;
    QImage frame_;
};
