#include "Webcam/WebcamSnapshotController.h"

#include "Webcam/WebcamCameraAccess.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <QClipboard>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QImageWriter>

#include <chrono>

namespace {

double snapshotClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString stamp(const QDateTime& when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"));
}

QString notReady()
{
    return L::t(QStringLiteral("웹캠 준비가 끝나면 다시 눌러주세요."), QStringLiteral("Try again once the webcam is ready."));
}

QString movieNotSaved()
{
    return L::t(QStringLiteral("웹캠 동영상을 저장하지 못했습니다."), QStringLiteral("Could not save webcam video."));
}

} // namespace

WebcamSnapshotController::WebcamSnapshotController(QObject* parent)
    : WebcamSnapshotController(Environment {}, parent)
{
}

WebcamSnapshotController::WebcamSnapshotController(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
{
    if (!environment_.makeCamera)
        environment_.makeCamera = [] { return CameraSource::create(); };
    if (!environment_.captureDirectory)
        environment_.captureDirectory = [] { return CaptureStorage::defaultCaptureDirectory(); };
    if (!environment_.now)
        environment_.now = [] { return QDateTime::currentDateTime(); };
    if (!environment_.seconds)
        environment_.seconds = &snapshotClockSeconds;
    if (!environment_.putOnClipboard)
        environment_.putOnClipboard = [](const QImage& image) {
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setImage(image);
        };
    camera_ = environment_.makeCamera();
    connect(camera_.get(), &CameraSource::frameArrived, this, &WebcamSnapshotController::appendMovieFrame);
}

WebcamSnapshotController::~WebcamSnapshotController()
{
    if (movie_) {
        movie_->onSaved = {};
        blockSignals(true);
        finishMovie();
    }
    camera_->stop();
}

QString WebcamSnapshotController::snapshotName(const QDateTime& when)
{
    return QStringLiteral("Quorlin Shot - Webcam - ") + stamp(when) + QStringLiteral(".jpg");
}

QString WebcamSnapshotController::movieName(const QDateTime& when)
{
    return QStringLiteral("Quorlin Recording - Webcam - ") + stamp(when) + QStringLiteral(".mov");
}

QString WebcamSnapshotController::folder() const
{
    return environment_.captureDirectory();
}

void WebcamSnapshotController::setStatus(const std::optional<QString>& text)
{
    status_ = text;
    emit stateChanged();
}

void WebcamSnapshotController::setError(const QString& text)
{
    status_ = text;
    running_ = false;
    starting_ = false;
    emit stateChanged();
}

void WebcamSnapshotController::start()
{
    WebcamCameraAccess::requestCameraPermission([this](WebcamCameraAccess::CameraPermissionResult result) {
        switch (result) {
        case WebcamCameraAccess::CameraPermissionResult::granted:
            break;
        case WebcamCameraAccess::CameraPermissionResult::denied:
            // Linux: the camera nodes refuse this user.
            setError(L::t(QStringLiteral("카메라 장치를 열 수 없습니다. 사용자를 \"video\" 그룹에 추가한 뒤 다시 로그인해 주세요."),
                QStringLiteral("The camera device refused access. Add your user to the \"video\" group and log in "
                               "again.")));
            return;
        case WebcamCameraAccess::CameraPermissionResult::restricted:
            setError(L::t(QStringLiteral("기기 정책으로 카메라 사용이 제한되어 있습니다."),
                QStringLiteral("Camera access is restricted by device policy.")));
            return;
        case WebcamCameraAccess::CameraPermissionResult::deniedAfterInitialRequest:
            status_.reset();
            running_ = false;
            starting_ = false;
            emit stateChanged();
            return;
        }
        starting_ = true;
        status_.reset();
        emit stateChanged();
        QString error;
        if (!camera_->start(std::nullopt, &error)) {
            setError(error == CameraSource::noCameraMessage()
                    ? L::t(QStringLiteral("사용 가능한 웹캠을 찾을 수 없습니다."), QStringLiteral("No available webcam was found."))
                    : error);
            return;
        }
        starting_ = false;
        running_ = true;
        status_.reset();
        emit stateChanged();
    });
}

void WebcamSnapshotController::stop()
{
    if (movie_)
        finishMovie();
    camera_->stop();
    running_ = false;
    starting_ = false;
    emit stateChanged();
}

void WebcamSnapshotController::capture(const Saved& onSaved)
{
    if (!running_) {
        setError(notReady());
        if (onSaved)
            onSaved(std::nullopt);
        return;
    }
    status_.reset();
    const QImage frame = camera_->currentFrame();
    if (frame.isNull()) {
        setStatus(L::t(QStringLiteral("사진 데이터를 만들 수 없습니다."), QStringLiteral("Could not create photo data.")));
        if (onSaved)
            onSaved(std::nullopt);
        return;
    }
    // A free name: two snapshots in one millisecond keep both files.
    QFile file;
    QString reason;
    const std::optional<QString> path
        = CaptureFileNaming::createNewFile(folder(), snapshotName(environment_.now()), file, &reason);
    bool written = false;
    if (path) {
        QImageWriter writer(&file, "jpg");
        writer.setQuality(90);
        written = writer.write(frame) && file.flush();
        file.close();
        if (!written) {
            reason = writer.errorString();
            QFile::remove(*path);
        }
    }
    if (!written) {
        quorlinLog(QStringLiteral("Quorlin Webcam: snapshot not saved — %1").arg(reason));
        QApplication::beep();
        if (onSaved)
            onSaved(std::nullopt);
        return;
    }
    environment_.putOnClipboard(frame);
    setStatus(L::t(QStringLiteral("웹캠 스냅샷을 저장했어요."), QStringLiteral("Saved webcam snapshot.")));
    if (onSaved)
        onSaved(*path);
}

void WebcamSnapshotController::toggleMovieRecording(const Saved& onSaved)
{
    if (movie_) {
        finishMovie();
        return;
    }
    if (!running_) {
        setError(notReady());
        if (onSaved)
            onSaved(std::nullopt);
        return;
    }
    QString reason;
    const std::optional<QString> path = CaptureFileNaming::claimNewFile(folder(), movieName(environment_.now()), &reason);
    if (!path) {
        setError(L::t(QStringLiteral("웹캠 동영상 출력을 사용할 수 없습니다."), QStringLiteral("Webcam movie output is unavailable.")));
        quorlinLog(QStringLiteral("Quorlin Webcam: movie file not created — %1").arg(reason));
        if (onSaved)
            onSaved(std::nullopt);
        return;
    }
    movie_ = std::make_unique<Movie>();
    movie_->path = *path;
    movie_->onSaved = onSaved;
    status_.reset();
    emit stateChanged();
}

void WebcamSnapshotController::appendMovieFrame(const QImage& frame)
{
    if (!movie_ || !movie_->failure.isEmpty() || frame.isNull())
        return;
    const double now = environment_.seconds();
    if (!movie_->writer) {
        ScreenVideoWriterSettings settings;
        settings.path = movie_->path;
        settings.width = frame.width() & ~1;
        settings.height = frame.height() & ~1;
        settings.frameRate = 24;
        settings.bitRate = std::max(1000000, settings.width * settings.height * 4);
        settings.container = QStringLiteral("mov");
        settings.fragmented = false;
        movie_->writer = ScreenVideoWriter::create(settings);
        if (!movie_->writer->startWriting()) {
            movie_->failure = movie_->writer->errorDescription().value_or(QString());
            return;
        }
        movie_->firstSeconds = now;
    }
    if (!movie_->writer->appendVideo(frame, std::max(0.0, now - movie_->firstSeconds)))
        movie_->failure = movie_->writer->errorDescription().value_or(QStringLiteral("video frame"));
}

void WebcamSnapshotController::finishMovie()
{
    std::unique_ptr<Movie> movie = std::move(movie_);
    // Saved only when the file was closed cleanly (its index written): a file without one does
    // not play.
    bool saved = movie->writer && movie->failure.isEmpty() && movie->writer->finishWriting();
    if (!saved && movie->writer && movie->failure.isEmpty())
        movie->failure = movie->writer->errorDescription().value_or(QString());
    movie->writer.reset();
    if (saved) {
        quorlinLog(QStringLiteral("Quorlin Webcam: movie saved file=%1").arg(movie->path));
        setStatus(L::t(QStringLiteral("웹캠 동영상을 저장했어요."), QStringLiteral("Saved webcam video.")));
    } else {
        quorlinLog(QStringLiteral("Quorlin Webcam: movie not saved file=%1 reason=%2").arg(movie->path, movie->failure));
        // Nothing of it plays: an empty claim goes; a broken file stays for the user to judge.
        if (QFileInfo(movie->path).size() == 0)
            QFile::remove(movie->path);
        setStatus(movieNotSaved());
    }
    if (movie->onSaved)
        movie->onSaved(saved ? std::optional<QString>(movie->path) : std::nullopt);
}
