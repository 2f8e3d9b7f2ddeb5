#include "Export/SessionVideoExporter.h"

#include "Replay/ReplayPageFrame.h"
#include "Replay/SessionReplayIndex.h"
#include "Sessions/LectureSession.h"
#include "Sessions/SessionAudioPlacement.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/ScratchFile.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>
#include <QuorlinPlatform/Media/VideoAudioJoiner.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int minimumVideoSide = 16;
constexpr int maximumWidth = 7680;
constexpr int maximumHeight = 4320;
constexpr int maximumFps = 120;
constexpr qint64 minimumBitrate = 1'000'000;
constexpr qint64 maximumBitrate = 200'000'000;
// How often a page the deck is still drawing is asked for again, and how many renders of one
// page may end without a picture before it counts as one the deck cannot give.
constexpr int pendingPollMilliseconds = 10;
constexpr int failedRenderLimit = 3;
// Page pictures the worker keeps (a lecture goes back and forth between a few pages).
constexpr int keptPages = 8;
constexpr int renderNiceness = 5;

int evenWithin(int value, int low, int high)
{
    return std::clamp(value, low, high) & ~1;
}

// A failure of making the film: the user reads its kind in plain words, the log what failed.
SessionVideoExporter::ExportError filmFailure(SystemFailure failure, const QString& detail)
{
    quorlinLog(QStringLiteral("Quorlin: session video export failed detail=%1").arg(detail));
    return { SessionVideoExporter::ExportError::Kind::writerSetup, PlainReasons::of(failure) };
}

// Moves the finished film into place whole: renamed over the destination when both are on one
// file system, else copied beside it and renamed there (a cancel stops the copy between two
// pieces). The earlier file stays on any failure.
std::optional<SessionVideoExporter::ExportError> replaceDestination(
    const QString& film, const QString& destination, const std::atomic<bool>& cancelled)
{
    const QByteArray from = QFile::encodeName(film);
    const QByteArray to = QFile::encodeName(destination);
    if (::rename(from.constData(), to.constData()) == 0)
        return std::nullopt;
    if (errno != EXDEV) {
        const int code = errno;
        return filmFailure(SystemFailures::ofErrno(code),
            QStringLiteral("cannot move the film into place: %1").arg(QString::fromLocal8Bit(strerror(code))));
    }
    QFile source(film);
    QSaveFile target(destination);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        const int code = errno;
        return filmFailure(SystemFailures::ofErrno(code),
            QStringLiteral("cannot copy the film into place: %1")
                .arg(source.isOpen() ? target.errorString() : source.errorString()));
    }
    QByteArray buffer;
    while (!source.atEnd()) {
        if (cancelled) {
            target.cancelWriting();
            return SessionVideoExporter::ExportError { SessionVideoExporter::ExportError::Kind::cancelled, {} };
        }
        buffer = source.read(1 << 20);
        if (buffer.isEmpty() || target.write(buffer) != buffer.size()) {
            const int code = errno;
            const QString detail = QStringLiteral("cannot copy the film into place: %1").arg(target.errorString());
            target.cancelWriting();
            return filmFailure(SystemFailures::ofErrno(code), detail);
        }
    }
    if (!target.commit()) {
        const int code = errno;
        return filmFailure(SystemFailures::ofErrno(code),
            QStringLiteral("cannot copy the film into place: %1").arg(target.errorString()));
    }
    return std::nullopt;
}

} // namespace

struct SessionVideoExporter::PageArt {
    QRectF rect;
    std::optional<QImage> image;
};

struct SessionVideoExporter::Job {
    QString destination;
    // The silent film and the film with its sound, in the private folder, locked while they exist.
    std::unique_ptr<ScratchFile> temporaryVideo;
    std::unique_ptr<ScratchFile> temporaryFilm;
    Config config;
    QList<SessionTimedEvent> events;
    qint64 frames = 1;
    std::optional<QString> audioPath;
    double audioOffset = 0;
    Completion done;

    std::atomic<bool> cancelled { false };
    // The worker has ended and removed its scratch files.
    std::atomic<bool> ended { false };
    // The page the worker waits for, and the answer from the GUI thread.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<PageArt> answer;
};

SessionVideoExporter::Config SessionVideoExporter::Config::clamped() const
{
    Config result;
    result.width = evenWithin(width, minimumVideoSide, maximumWidth);
    result.height = evenWithin(height, minimumVideoSide, maximumHeight);
    result.fps = std::clamp(fps, 1, maximumFps);
    result.bitrate = std::clamp(bitrate, minimumBitrate, maximumBitrate);
    return result;
}

QString SessionVideoExporter::ExportError::description() const
{
    switch (kind) {
    case Kind::noSession:
        return L::t(QStringLiteral("내보낼 세션이 없습니다."), QStringLiteral("There is no session to export."),
            QStringLiteral("គ្មានសម័យដើម្បីនាំចេញទេ។"));
    case Kind::tooLong:
        return L::t(QStringLiteral("24시간보다 긴 세션은 동영상으로 내보낼 수 없습니다."),
            QStringLiteral("Sessions longer than 24 hours cannot be exported as a video."),
            QStringLiteral("សម័យដែលវែងជាង 24 ម៉ោងមិនអាចនាំចេញជាវីដេអូបានទេ។"));
    case Kind::cancelled:
        return L::t(QStringLiteral("내보내기가 취소되었습니다."), QStringLiteral("The export was cancelled."),
            QStringLiteral("ការនាំចេញត្រូវបានបោះបង់។"));
    case Kind::pixelBufferPool:
    case Kind::writerSetup:
        break;
    }
    return L::t(QStringLiteral("동영상을 만들 수 없습니다: %1"), QStringLiteral("The video could not be made: %1"),
        QStringLiteral("មិនអាចបង្កើតវីដេអូបានទេ: %1"))
        .arg(message);
}

SessionVideoExporter::SessionVideoExporter(SessionVideoExportModelProviding& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
}

SessionVideoExporter::~SessionVideoExporter()
{
    cancel();
    // The worker reads the flag at every frame and every piece of sound: it ends within moments,
    // its scratch files gone.
    if (worker_.joinable())
        worker_.join();
}

bool SessionVideoExporter::stopAndWait(std::chrono::milliseconds budget)
{
    cancel();
    if (!worker_.joinable())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (!job_->ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!job_->ended)
        return false;
    worker_.join();
    return true;
}

qint64 SessionVideoExporter::frameCount(double duration, int fps)
{
    if (!std::isfinite(duration) || duration <= 0)
        return 1;
    return std::max<qint64>(1, qint64(std::trunc(duration * std::max(1, fps))));
}

std::optional<QString> SessionVideoExporter::temporaryFolder(QString* error)
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("quorlin-export-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(path);
        return std::nullopt;
    }
    // A folder someone else made (or a link planted there) is never written into.
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        if (error)
            *error = QStringLiteral("%1 is not a private folder").arg(path);
        return std::nullopt;
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("%1 is not a private folder").arg(path);
        return std::nullopt;
    }
    return path;
}

void SessionVideoExporter::cancel()
{
    if (!job_)
        return;
    job_->cancelled = true;
    std::lock_guard lock(job_->mutex);
    job_->answered.notify_all();
}

void SessionVideoExporter::exportTo(const QString& destinationPath, const Config& config, Completion done)
{
    const auto answerNow = [this, &done](ExportError error) {
        QMetaObject::invokeMethod(
            this, [done, error] { done(error); }, Qt::QueuedConnection);
    };
    if (isExporting_) {
        answerNow({ ExportError::Kind::writerSetup, QStringLiteral("an export is already running") });
        return;
    }
    if (!model_.hasExportableEvents()) {
        answerNow({ ExportError::Kind::noSession, {} });
        return;
    }
    const double duration = model_.duration();
    // Longer sessions are refused (an outside duration could ask for billions of frames).
    if (!std::isfinite(duration) || duration > LectureSession::longestSeconds) {
        answerNow({ ExportError::Kind::tooLong, {} });
        return;
    }
    QString folderError;
    const std::optional<QString> folder = temporaryFolder(&folderError);
    if (!folder) {
        answerNow(filmFailure(SystemFailure::noPermission, folderError));
        return;
    }
    if (worker_.joinable())
        worker_.join();

    auto job = std::make_shared<Job>();
    job->destination = QFileInfo(destinationPath).absoluteFilePath();
    job->temporaryVideo = ScratchFile::create(*folder, QStringLiteral("quorlin-export-"), QStringLiteral(".mp4"));
    if (job->temporaryVideo)
        job->temporaryFilm = ScratchFile::create(*folder, QStringLiteral("quorlin-export-"), QStringLiteral(".mp4"));
    if (!job->temporaryVideo || !job->temporaryFilm) {
        const int code = errno;
        answerNow(filmFailure(SystemFailures::ofErrno(code),
            QStringLiteral("cannot make a scratch file in %1: %2")
                .arg(*folder, QString::fromLocal8Bit(strerror(code)))));
        return;
    }
    job->config = config.clamped();
    job->events = model_.exportEvents();
    job->frames = frameCount(duration, job->config.fps);
    if (const std::optional<QUrl> audio = model_.exportAudioURL(); audio && audio->isLocalFile()) {
        const QString path = audio->toLocalFile();
        if (QFileInfo(path).isFile())
            job->audioPath = path;
    }
    job->audioOffset = SessionAudioPlacement::offsetOf(model_.audioStartOffset());
    job->done = std::move(done);

    job_ = job;
    isExporting_ = true;
    worker_ = std::thread([this, job] { runJob(job); });
}

void SessionVideoExporter::providePage(std::shared_ptr<Job> job, qint64 page, int attempts, bool sawPending)
{
    if (job->cancelled)
        return;
    const int index = int(std::clamp<qint64>(page, -1, std::numeric_limits<int>::max()));
    const QRectF frame(0, 0, job->config.width, job->config.height);
    const QRectF rect = model_.slideContentRect(index, frame);
    std::optional<QImage> image;
    if (index >= 0)
        image = model_.slideImage(index, rect.size());
    if (!image && index >= 0) {
        if (model_.isSlideImagePending(index)) {
            QTimer::singleShot(
                pendingPollMilliseconds, this, [this, job, page, attempts] { providePage(job, page, attempts, true); });
            return;
        }
        // A render that ended without a picture (or whose picture was already pushed out of the
        // deck's cache) is asked for again, a few times.
        if (sawPending && attempts + 1 < failedRenderLimit) {
            providePage(job, page, attempts + 1, false);
            return;
        }
    }
    std::lock_guard lock(job->mutex);
    job->answer = PageArt { rect, image };
    job->answered.notify_all();
}

void SessionVideoExporter::runJob(std::shared_ptr<Job> job)
{
    // The render yields to the GUI thread: on Linux a thread's nice value is its own and the
    // encoder's threads, started from here, inherit it.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), renderNiceness);
    const Config& config = job->config;
    std::optional<ExportError> error;
    const auto cleanUp = [&job] {
        job->temporaryVideo.reset();
        job->temporaryFilm.reset();
    };

    ScreenVideoWriterSettings settings;
    settings.path = job->temporaryVideo->path();
    settings.width = config.width;
    settings.height = config.height;
    settings.bitRate = int(std::min<qint64>(config.bitrate, std::numeric_limits<int>::max()));
    settings.frameRate = config.fps;
    settings.preset = QString::fromLatin1(encoderPreset);
    settings.fragmented = false;
    settings.fastStart = true;
    settings.frameTimeBase = true;
    settings.capBitRate = true;
    std::unique_ptr<ScreenVideoWriter> writer = ScreenVideoWriter::create(settings);
    if (!writer->startWriting()) {
        error = filmFailure(systemFailureOf(writer->failure()),
            writer->errorDescription().value_or(QStringLiteral("startWriting failed")));
    }

    // The moments at which the picture can change: a frame between two of them repeats the last.
    std::vector<double> changeTimes;
    changeTimes.reserve(size_t(job->events.size()));
    for (const SessionTimedEvent& event : job->events) {
        if (!std::isnan(event.elapsedSeconds))
            changeTimes.push_back(event.elapsedSeconds);
    }
    std::sort(changeTimes.begin(), changeTimes.end());
    changeTimes.erase(std::unique(changeTimes.begin(), changeTimes.end()), changeTimes.end());

    // The ink of a frame is drawn over the last one's where the page only gained drawings.
    const auto index = std::make_shared<const SessionReplayIndex>(job->events);
    ReplayPageFrame picture;
    QHash<qint64, PageArt> pages;
    std::ptrdiff_t paintedState = -2;
    int reportedPermille = -1;

    const auto pageArt = [&](qint64 page) -> std::optional<PageArt> {
        if (const auto found = pages.constFind(page); found != pages.constEnd())
            return *found;
        {
            std::lock_guard lock(job->mutex);
            job->answer.reset();
        }
        QMetaObject::invokeMethod(
            this, [this, job, page] { providePage(job, page, 0, false); }, Qt::QueuedConnection);
        std::unique_lock lock(job->mutex);
        job->answered.wait(lock, [&] { return job->answer.has_value() || job->cancelled.load(); });
        if (!job->answer)
            return std::nullopt;
        if (pages.size() >= keptPages)
            pages.clear();
        pages.insert(page, *job->answer);
        return *job->answer;
    };

    for (qint64 n = 0; !error && n < job->frames; ++n) {
        if (job->cancelled) {
            error = ExportError { ExportError::Kind::cancelled, {} };
            break;
        }
        const double time = double(n) / config.fps;
        const std::ptrdiff_t state
            = std::upper_bound(changeTimes.begin(), changeTimes.end(), time) - changeTimes.begin();
        if (state != paintedState) {
            const qint64 page = index->slideIndexAt(time);
            const std::optional<PageArt> art = pageArt(page);
            if (!art) {
                error = ExportError { ExportError::Kind::cancelled, {} };
                break;
            }
            const bool hasImage = art->image && !art->image->isNull();
            ReplayPageFrame::Ground ground;
            ground.pixelSize = QSize(config.width, config.height);
            ground.slideRect = art->rect;
            ground.key = qHashMulti(0, page, hasImage ? art->image->cacheKey() : 0);
            ground.paint = [&](QPainter& painter) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.fillRect(QRect(0, 0, config.width, config.height), Qt::black);
                if (hasImage)
                    painter.drawImage(art->rect, *art->image);
                else
                    painter.fillRect(art->rect, QColor(placeholderGrey, placeholderGrey, placeholderGrey));
            };
            picture.render(ground, index, index->inkAt(page, time));
            paintedState = state;
        }
        if (!writer->appendVideo(picture.image(), time)) {
            error = filmFailure(systemFailureOf(writer->failure()),
                writer->errorDescription().value_or(QStringLiteral("encode failed")));
            break;
        }
        // Every whole per mille reaches the GUI thread (all values of a short film).
        const int permille = int((n + 1) * 1000 / job->frames);
        if (permille != reportedPermille) {
            reportedPermille = permille;
            const double fraction = n + 1 == job->frames ? 1.0 : double(n + 1) / double(job->frames);
            QMetaObject::invokeMethod(
                this,
                [this, fraction] {
                    if (onProgress)
                        onProgress(fraction);
                },
                Qt::QueuedConnection);
        }
    }
    if (!error && !writer->finishWriting())
        error = filmFailure(systemFailureOf(writer->failure()),
            writer->errorDescription().value_or(QStringLiteral("finish failed")));
    if (error)
        writer->cancelWriting();
    writer.reset();

    ScratchFile* film = job->temporaryVideo.get();
    if (!error && job->audioPath && !job->cancelled) {
        const VideoAudioJoiner::Result joined = VideoAudioJoiner::join(job->temporaryVideo->path(), *job->audioPath,
            job->audioOffset, job->temporaryFilm->path(), &job->cancelled);
        if (joined.cancelled)
            error = ExportError { ExportError::Kind::cancelled, {} };
        else if (!joined.ok)
            error = filmFailure(joined.failure, joined.error.isEmpty() ? QStringLiteral("mux failed") : joined.error);
        film = job->temporaryFilm.get();
    }
    if (!error && job->cancelled)
        error = ExportError { ExportError::Kind::cancelled, {} };
    if (!error) {
        error = replaceDestination(film->path(), job->destination, job->cancelled);
        // Renamed into place, the film is the user's file now.
        if (!error)
            film->keep();
    }
    cleanUp();
    job->ended = true;
    QMetaObject::invokeMethod(
        this, [this, job, error] { finish(job, error); }, Qt::QueuedConnection);
}

void SessionVideoExporter::finish(std::shared_ptr<Job> job, std::optional<ExportError> error)
{
    if (worker_.joinable())
        worker_.join();
    isExporting_ = false;
    if (job->done)
        job->done(error);
}
