#include "Camera/QtCameraSource.h"

#include "Camera/FakeCameraSource.h"
#include "Platform/PlatformMode.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDebug>
#include <QMediaDevices>
#include <QVideoFrame>

QString CameraSource::noCameraMessage()
{
    return QStringLiteral("No available webcam was found.");
}

std::unique_ptr<CameraSource> CameraSource::create()
{
    if (Platform::useFakes()) {
        // The fake camera of a desktop run shows a moving test picture.
        auto fake = std::make_unique<FakeCameraSource>();
        fake->setGeneratesFrames(true);
        return fake;
    }
    return std::make_unique<QtCameraSource>();
}

QtCameraSource::QtCameraSource(QObject* parent)
    : CameraSource(parent)
{
    session_.setVideoSink(&sink_);
    connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!camera_ || !frame.isValid())
            return;
        QImage image = frame.toImage();
        if (image.isNull())
            return;
        frame_ = image.convertToFormat(QImage::Format_RGB32);
        emit frameArrived(frame_);
    });
}

QtCameraSource::~QtCameraSource()
{
    stop();
    session_.setVideoSink(nullptr);
}

QCameraFormat QtCameraSource::preferredFormat(const QCameraDevice& device)
{
    const QList<QCameraFormat> formats = device.videoFormats();
    if (formats.isEmpty())
        return {};
    // The size: 640 × 480, else the largest below it, else the smallest offered.
    auto area = [](const QSize& size) { return qint64(size.width()) * size.height(); };
    QSize best;
    for (const QCameraFormat& format : formats) {
        const QSize size = format.resolution();
        if (size.width() <= 640 && size.height() <= 480 && (!best.isValid() || area(size) > area(best)))
            best = size;
    }
    if (!best.isValid()) {
        for (const QCameraFormat& format : formats) {
            if (!best.isValid() || area(format.resolution()) < area(best))
                best = format.resolution();
        }
    }
    // Of that size: a format that allows 24 frames a second, else the first.
    QCameraFormat chosen;
    for (const QCameraFormat& format : formats) {
        if (format.resolution() != best)
            continue;
        if (format.minFrameRate() <= 24 && format.maxFrameRate() >= 24)
            return format;
        if (chosen.isNull())
            chosen = format;
    }
    return chosen;
}

bool QtCameraSource::start(const std::optional<QString>& deviceID, QString* error)
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    QCameraDevice chosen;
    const bool wantsDefault = !deviceID || deviceID->isEmpty() || *deviceID == QLatin1String("default");
    for (const QCameraDevice& camera : cameras) {
        if (wantsDefault || QString::fromUtf8(camera.id()) == *deviceID) {
            chosen = camera;
            break;
        }
    }
    if (chosen.isNull()) {
        qWarning().noquote() << QStringLiteral("Quorlin Webcam: no capture device available");
        if (error)
            *error = noCameraMessage();
        return false;
    }
    const QString id = QString::fromUtf8(chosen.id());
    if (camera_ && device_ == id && camera_->isActive())
        return true;
    stop();
    camera_ = std::make_unique<QCamera>(chosen);
    const QCameraFormat format = preferredFormat(chosen);
    if (!format.isNull())
        camera_->setCameraFormat(format);
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        qWarning().noquote() << QStringLiteral("Quorlin Webcam: camera error — %1").arg(text);
        if (error != QCamera::NoError)
            emit failed(text);
    });
    session_.setCamera(camera_.get());
    camera_->start();
    device_ = id;
    return true;
}

void QtCameraSource::stop()
{
    if (!camera_)
        return;
    camera_->stop();
    session_.setCamera(nullptr);
    camera_.reset();
    device_.reset();
}

bool QtCameraSource::isRunning() const
{
    return camera_ && camera_->isActive();
}
