#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>

#include <QuorlinCaptureKit/Screenshot/CaptureSaving.h>
#include <QuorlinCaptureKit/Screenshot/FrontApplication.h>
#include <QuorlinCaptureKit/Screenshot/PngEncoder.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotFileName.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotGeometry.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>
#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMutex>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

#include <malloc.h>

namespace {

QMutex environmentMutex;

ScreenshotManager::Environment& storedEnvironment()
{
    static ScreenshotManager::Environment environment;
    return environment;
}

// The environment with every empty member filled with the application's own.
ScreenshotManager::Environment environment()
{
    ScreenshotManager::Environment e;
    {
        QMutexLocker lock(&environmentMutex);
        e = storedEnvironment();
    }
    if (!e.captureDirectory)
        e.captureDirectory = [] { return CaptureStorage::defaultCaptureDirectory(); };
    if (!e.now)
        e.now = [] { return QDateTime::currentDateTime(); };
    if (!e.imageSource)
        e.imageSource = ScreenImageSource::standard();
    if (!e.frontmostAppName)
        e.frontmostAppName = [] { return FrontApplication::frontmostAppName(); };
    if (!e.displays)
        e.displays = [] { return ScreenshotDisplay::current(); };
    return e;
}

const QString logPrefix = QStringLiteral("Quorlin ScreenshotManager: ");

// Read and written on the GUI thread only.
std::optional<CaptureFileFailure>& lastFailure()
{
    static std::optional<CaptureFileFailure> failure;
    return failure;
}

enum class CaptureKind { display, window, rect };

QString failureLine(CaptureKind kind)
{
    switch (kind) {
    case CaptureKind::display:
        return logPrefix + QStringLiteral("display capture failed - ");
    case CaptureKind::window:
        return logPrefix + QStringLiteral("window capture failed - ");
    case CaptureKind::rect:
        return logPrefix + QStringLiteral("rect capture failed - ");
    }
    return logPrefix;
}

// Runs `work` on the GUI thread, after the caller has returned.
void onGuiThread(std::function<void()> work)
{
    if (!qApp)
        return;
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

void finish(const ScreenshotManager::Completion& completion, const std::optional<QUrl>& url)
{
    if (completion)
        completion(url);
}

void fail(CaptureKind kind, const QString& description, ScreenshotManager::Completion completion)
{
    quorlinLog(failureLine(kind) + description);
    onGuiThread([completion = std::move(completion)] {
        lastFailure().reset();
        finish(completion, std::nullopt);
    });
}

// What a capture needs once its file name and pixels are settled.
struct CaptureJob {
    CaptureKind kind = CaptureKind::rect;
    QRect nativeRect;
    // A window capture: the window's own picture, not the rectangle of the screen.
    quint32 windowId = 0;
    QSize pixelSize;
    QString folder;
    QString fileName;
    std::shared_ptr<ScreenImageSource> source;
    ScreenshotManager::Completion completion;
};

QImage grabImage(const CaptureJob& job, QString* error)
{
    QImage image = job.kind == CaptureKind::window ? job.source->grabWindow(job.windowId, job.nativeRect, error)
                                                   : job.source->grab(job.nativeRect, error);
    if (image.isNull())
        return image;
    if (!job.pixelSize.isEmpty() && image.size() != job.pixelSize)
        image = image.scaled(job.pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void run(CaptureJob job)
{
    QThreadPool::globalInstance()->start([job = std::move(job)]() mutable {
        QString error;
        const QImage image = grabImage(job, &error);
        if (image.isNull()) {
            fail(job.kind, error.isEmpty() ? QStringLiteral("no image") : error, std::move(job.completion));
            return;
        }
        const QByteArray png = ScreenshotManager::encodePng(image);
        if (png.isEmpty()) {
            // An image the encoder refuses: nothing written, nothing logged.
            onGuiThread([completion = std::move(job.completion)] {
                lastFailure().reset();
                finish(completion, std::nullopt);
            });
            return;
        }
        const CaptureSaving::Result saved
            = CaptureSaving::write(job.folder, job.fileName, png, logPrefix + QStringLiteral("PNG 저장 실패 - "));
        onGuiThread([image, saved, completion = std::move(job.completion)] {
            // The picture is not lost with its file (a full disk, a read-only folder): it is on
            // the clipboard all the same, and the reason is there for the caller to tell.
            CaptureSaving::deliver(image, saved, CaptureSaving::Clipboard::always);
            lastFailure() = saved.failure;
            finish(completion, saved.path ? std::optional<QUrl>(QUrl::fromLocalFile(*saved.path)) : std::nullopt);
        });
    });
}

QString fileNameFor(
    const ScreenshotManager::Environment& e, bool includeAppName, const std::optional<QString>& appNameOverride)
{
    std::optional<QString> appName;
    if (includeAppName)
        appName = appNameOverride ? std::optional<QString>(appNameOverride->trimmed()) : e.frontmostAppName();
    return ScreenshotFileName::make(e.now(), includeAppName, appName);
}

} // namespace

QString ScreenshotManager::lastFileError()
{
    return lastFailure() ? lastFailure()->systemText : QString();
}

std::optional<CaptureFileFailure> ScreenshotManager::lastFileFailure()
{
    return lastFailure();
}

void ScreenshotManager::capture(const QScreen* screen, bool includeAppName, Completion completion)
{
    const Environment e = environment();
    const QString fileName = fileNameFor(e, includeAppName, std::nullopt);
    const std::optional<ScreenshotDisplay> display = ScreenshotDisplay::forScreen(screen);
    std::optional<ScreenshotDisplay> known;
    if (display) {
        for (const ScreenshotDisplay& candidate : e.displays()) {
            if (candidate.id != 0 && candidate.id == display->id)
                known = candidate;
        }
    }
    if (!known) {
        fail(CaptureKind::display, ScreenshotError::displayMissing(display ? display->id : 0).description,
            std::move(completion));
        return;
    }
    const ScreenshotSource source = ScreenshotGeometry::displaySource(*known);
    run({ CaptureKind::display, source.nativeRect, 0, source.pixelSize, e.captureDirectory(), fileName, e.imageSource,
        std::move(completion) });
}

void ScreenshotManager::capture(
    const DesktopWindowInfo& window, const std::optional<QString>& appName, bool includeAppName, Completion completion)
{
    const Environment e = environment();
    const QString fileName = fileNameFor(e, includeAppName, appName);
    if (window.frame.isEmpty()) {
        fail(CaptureKind::window, QStringLiteral("window %1 has no frame").arg(window.id), std::move(completion));
        return;
    }
    run({ CaptureKind::window, window.frame, window.id, QSize(), e.captureDirectory(), fileName, e.imageSource,
        std::move(completion) });
}

void ScreenshotManager::captureRect(const QRectF& rect, bool includeAppName, Completion completion)
{
    const Environment e = environment();
    const QString fileName = fileNameFor(e, includeAppName, std::nullopt);
    const auto planned = ScreenshotGeometry::rectSource(rect, e.displays());
    if (const auto* error = std::get_if<ScreenshotError>(&planned)) {
        fail(CaptureKind::rect, error->description, std::move(completion));
        return;
    }
    const ScreenshotSource& source = std::get<ScreenshotSource>(planned);
    run({ CaptureKind::rect, source.nativeRect, 0, source.pixelSize, e.captureDirectory(), fileName, e.imageSource,
        std::move(completion) });
}

QImage ScreenshotManager::previewImage(const DesktopWindowInfo& window, qreal maxPixelWidth)
{
    if (window.frame.isEmpty() || maxPixelWidth < 1)
        return {};
    const QImage image
        = environment().imageSource->grabWindowThumbnail(window.id, window.frame, int(maxPixelWidth), nullptr);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    return image;
}

void ScreenshotManager::previewImages(const QList<DesktopWindowInfo>& windows, qreal maxPixelWidth,
    const std::function<void(int index, const QImage& preview)>& handler, const std::function<bool()>& stopped)
{
    QList<std::pair<quint32, QRect>> asked;
    QList<int> places;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows.at(i).frame.isEmpty() || maxPixelWidth < 1) {
            handler(int(i), QImage());
            continue;
        }
        asked.append({ windows.at(i).id, windows.at(i).frame });
        places.append(int(i));
    }
    if (asked.isEmpty())
        return;
    environment().imageSource->grabWindowThumbnails(
        asked, int(maxPixelWidth),
        [&](int index, const QImage& image) {
            if (index < 0 || index >= places.size())
                return;
            handler(places.at(index), image.width() < 1 || image.height() < 1 ? QImage() : image);
        },
        stopped);
}

std::optional<DesktopWindowInfo> ScreenshotManager::windowUnderPointer()
{
    const QPoint native = ServerPixels::toServerPixel(QCursor::pos());
    const qint64 ownProcess = QCoreApplication::applicationPid();
    for (const DesktopWindowInfo& window : WindowListService::shared().windowsFrontToBack()) {
        if (window.normalLayer && window.processId != ownProcess && window.frame.contains(native))
            return window;
    }
    return std::nullopt;
}

void ScreenshotManager::warmUp()
{
    const Environment e = environment();
    QRect area;
    for (const ScreenshotDisplay& display : e.displays())
        area |= QRect(display.nativeOrigin,
            QSize(int(std::round(display.frame.width() * display.scale)),
                int(std::round(display.frame.height() * display.scale))));
    if (area.isEmpty())
        return;
    QThreadPool::globalInstance()->start([source = e.imageSource, area] {
        source->grab(area, nullptr);
        // The picture is thrown away: give its pages back rather than keep them in the allocator.
        malloc_trim(0);
    });
}

bool ScreenshotManager::leavesOutOwnWindows()
{
    return environment().imageSource->leavesOutOwnWindows();
}

QByteArray ScreenshotManager::encodePng(const QImage& image)
{
    return PngEncoder::encode(image, pngCompressionLevel);
}

void ScreenshotManager::setEnvironment(const Environment& environment)
{
    QMutexLocker lock(&environmentMutex);
    storedEnvironment() = environment;
}
