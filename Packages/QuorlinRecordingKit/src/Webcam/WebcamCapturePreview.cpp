#include "Webcam/WebcamCapturePreview.h"

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QPainter>

WebcamCapturePreview::WebcamCapturePreview(CameraSource* camera, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebcamCapturePreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCamera(camera);
}

void WebcamCapturePreview::setCamera(CameraSource* camera)
{
    disconnect(connection_);
    camera_ = camera;
    frame_ = camera ? camera->currentFrame() : QImage();
    if (camera)
        connection_ = connect(camera, &CameraSource::frameArrived, this, [this](const QImage& frame) {
            frame_ = frame;
            update();
        });
    update();
}

QRectF WebcamCapturePreview::sourceRect(const QSizeF& frame, const QSizeF& view)
{
    if (frame.isEmpty() || view.isEmpty())
        return {};
    const qreal scale = std::max(view.width() / frame.width(), view.height() / frame.height());
    const QSizeF shown(view.width() / scale, view.height() / scale);
    return QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
}

void WebcamCapturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), frame_, sourceRect(frame_.size(), size()));
}
