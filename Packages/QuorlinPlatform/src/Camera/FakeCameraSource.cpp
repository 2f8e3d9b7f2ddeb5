#include "Camera/FakeCameraSource.h"

#include <QHash>
#include <QMutex>
#include <QPainter>

#include <iterator>

namespace {

QMutex cameraMutex;
QList<QString> cameraScript { QStringLiteral("/dev/video0") };
// The cameras exclusive fakes hold open, with their holder.
QHash<QString, const FakeCameraSource*> heldCameras;

void letGo(const FakeCameraSource* holder)
{
    QMutexLocker lock(&cameraMutex);
    for (auto it = heldCameras.begin(); it != heldCameras.end();) {
        if (it.value() == holder)
            it = heldCameras.erase(it);
        else
            ++it;
    }
}

} // namespace

FakeCameraSource::~FakeCameraSource()
{
    letGo(this);
}

QString FakeCameraSource::busyMessage()
{
    return QStringLiteral("Device or resource busy");
}

void FakeCameraSource::setScriptedCameras(const QList<QString>& ids)
{
    QMutexLocker lock(&cameraMutex);
    cameraScript = ids;
}

QList<QString> FakeCameraSource::scriptedCameras()
{
    QMutexLocker lock(&cameraMutex);
    return cameraScript;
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
    letGo(this);
    if (exclusive_) {
        QMutexLocker lock(&cameraMutex);
        const auto holder = heldCameras.constFind(*chosen);
        if (holder != heldCameras.constEnd() && holder.value() != this) {
            lock.unlock();
            running_ = false;
            device_.reset();
            updateGenerator();
            if (error)
                *error = busyMessage();
            return false;
        }
        heldCameras.insert(*chosen, this);
    }
    device_ = chosen;
    running_ = true;
    updateGenerator();
    return true;
}

void FakeCameraSource::stop()
{
    letGo(this);
    running_ = false;
    device_.reset();
    updateGenerator();
}

void FakeCameraSource::setGeneratesFrames(bool generates)
{
    generates_ = generates;
    updateGenerator();
}

void FakeCameraSource::updateGenerator()
{
    if (!generates_ || !running_) {
        generator_.stop();
        return;
    }
    if (generator_.isActive())
        return;
    generator_.setInterval(1000 / 24);
    const QList<CameraMode> offered = modes();
    const QSize size = offered.at(bestMode(offered).value_or(0)).size;
    if (!generatorConnected_) {
        generatorConnected_ = true;
        connect(&generator_, &QTimer::timeout, this, [this, size] { deliver(movingTestFrame(size, generatedIndex_++)); });
    }
    deliver(movingTestFrame(size, generatedIndex_++));
    generator_.start();
}

QList<CameraMode> FakeCameraSource::modes()
{
    return { { QSize(640, 480), 5, 30 }, { QSize(1280, 720), 5, 30 }, { QSize(1920, 1080), 5, 5 } };
}

QImage FakeCameraSource::movingTestFrame(const QSize& size, int index)
{
    QImage image(size, QImage::Format_RGB32);
    static const QColor bars[] = { QColor(235, 235, 235), QColor(235, 235, 16), QColor(16, 235, 235),
        QColor(16, 235, 16), QColor(235, 16, 235), QColor(235, 16, 16), QColor(16, 16, 235) };
    constexpr int barCount = int(std::size(bars));
    QPainter painter(&image);
    for (int bar = 0; bar < barCount; ++bar) {
        const int left = size.width() * bar / barCount;
        const int right = size.width() * (bar + 1) / barCount;
        painter.fillRect(QRect(left, 0, right - left, size.height()), bars[bar]);
    }
    constexpr int loop = 48;
    const int step = ((index % loop) + loop) % loop;
    const int diameter = size.height() / 4;
    const int travel = size.width() - diameter;
    const int x = travel * (step <= loop / 2 ? step : loop - step) / (loop / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(x - 4, (size.height() - diameter) / 2 - 4, diameter + 8, diameter + 8));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(x, (size.height() - diameter) / 2, diameter, diameter));
    return image;
}

void FakeCameraSource::deliver(const QImage& frame)
{
    if (!running_)
        return;
    frame_ = frame;
    emit frameArrived(frame);
}

void FakeCameraSource::breakDown(const QString& reason)
{
    if (!running_)
        return;
    letGo(this);
    running_ = false;
    updateGenerator();
    emit failed(reason);
}

QImage FakeCameraSource::testFrame(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
    return image;
}
