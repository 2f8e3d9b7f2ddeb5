#include "Camera/FakeCameraSource.h"

#include <QMutex>
#include <QPainter>

namespace {

QMutex scriptMutex;
QList<QString> script { QStringLiteral("/dev/video0") };

} // namespace

void FakeCameraSource::setScriptedCameras(const QList<QString>& ids)
{
    QMutexLocker lock(&scriptMutex);
    script = ids;
}

QList<QString> FakeCameraSource::scriptedCameras()
{
    QMutexLocker lock(&scriptMutex);
    return script;
}

bool FakeCameraSource::start(const std::optional<QString>& deviceID, QString* error)
{
    ++startCount;
    const QList<QString> cameras = scriptedCameras();
    std::optional<QString> chosen;
    if (!deviceID || deviceID->isEmpty() || *deviceID == QLatin1String("default")) {
        if (!cameras.isEmpty())
            chosen = cameras.first();
    } else if (cameras.contains(*deviceID)) {
        chosen = *deviceID;
    }
    if (!chosen) {
        if (error)
            *error = noCameraMessage();
        return false;
    }
    device_ = chosen;
    running_ = true;
    return true;
}

void FakeCameraSource::stop()
{
    running_ = false;
    device_.reset();
}

void FakeCameraSource::deliver(const QImage& frame)
{
    if (!running_)
        return;
    frame_ = frame;
    emit frameArrived(frame);
}

QImage FakeCameraSource::testFrame(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
    return image;
}
