#include "Camera/QtCameraSource.h"

#include "Camera/CameraOwner.h"
#include "Camera/FakeCameraSource.h"
#include "Camera/SharedCameraSource.h"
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

std::optional<qsizetype> CameraSource::bestMode(const QList<CameraMode>& modes)
{
    if (modes.isEmpty())
        return std::nullopt;
    auto area = [](const QSize& size) { return qint64(size.width()) * size.height(); };
    auto fits = [](const QSize& size) {
        return size.width() <= largestModeSize.width() && size.height() <= largestModeSize.height();
    };
    auto smooth = [](const CameraMode& mode) { return mode.maxFrameRate >= 24; };
    // The size first: smooth and fitting, else fitting, else the smallest.
    QSize best;
    for (const bool needSmooth : { true, false }) {
        for (const CameraMode& mode : modes) {
            if (fits(mode.size) && (!needSmooth || smooth(mode)) && (!best.isValid() || area(mode.size) > area(best)))
                best = mode.size;
        }
        if (best.isValid())
            break;
    }
    if (!best.isValid()) {
        for (const CameraMode& mode : modes) {
            if (!best.isValid() || area(mode.size) < area(best))
                best = mode.size;
        }
    }
    std::optional<qsizetype> chosen;
    for (qsizetype i = 0; i < modes.size(); ++i) {
        if (modes.at(i).size != best)
            continue;
        if (modes.at(i).minFrameRate <= 24 && modes.at(i).maxFrameRate >= 24)
            return i;
        if (!chosen)
            chosen = i;
    }
    return chosen;
}

std::unique_ptr<CameraSource> CameraSource::create()
{
    return std::make_unique<SharedCameraSource>(CameraOwner::shared());
}

std::unique_ptr<CameraSource> CameraSource::createDevice()
{
    if (Platform::useFakes()) {
        // The fake camera of a desktop run shows a moving test picture.
        auto fake = std::make_unique<FakeCameraSource>();
        fake->setGeneratesFrames(true);
        fake->setExclusive(true);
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
    QList<CameraMode> modes;
    for (const QCameraFormat& format : formats)
        modes.append({ format.resolution(), format.minFrameRate(), format.maxFrameRate() });
    const std::optional<qsizetype> best = bestMode(modes);
    return best ? formats.at(*best) : QCameraFormat();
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
