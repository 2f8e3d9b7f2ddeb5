#include "Recents/RecentThumbnailLoader.h"

#include "Recents/RecentThumbnailRenderer.h"

#include <QCoreApplication>
#include <QRunnable>

namespace {

std::optional<QImage> cachedOrRendered(const RecentThumbnailCache& cache, const RecentThumbnailLoader::Renderer& renderer,
    const QUrl& url, RecentCaptureItem::Kind kind, const QSizeF& targetSize, qreal devicePixelRatio)
{
    if (kind == RecentCaptureItem::Kind::audio || !url.isLocalFile() || !cache.enabled())
        return renderer(url, kind, targetSize, devicePixelRatio);
    const QString path = url.toLocalFile();
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize pixels(qRound(targetSize.width() * ratio), qRound(targetSize.height() * ratio));
    if (auto image = cache.find(path, pixels)) {
        image->setDevicePixelRatio(ratio);
        return image;
    }
    const auto version = RecentThumbnailCache::versionOf(path);
    auto image = renderer(url, kind, targetSize, devicePixelRatio);
    if (image && version && image->size() == pixels)
        cache.store(path, *version, *image);
    return image;
}

} // namespace

RecentThumbnailLoader::RecentThumbnailLoader(RecentThumbnailCache cache, QObject* parent)
    : QObject(parent)
    , cache_(std::move(cache))
    , renderer_(&RecentThumbnailRenderer::thumbnail)
{
    pool_.setMaxThreadCount(workerCount);
    pool_.setObjectName(QStringLiteral("RecentThumbnails"));
}

RecentThumbnailLoader::~RecentThumbnailLoader()
{
    pool_.clear();
    pool_.waitForDone();
}

RecentThumbnailLoader& RecentThumbnailLoader::shared()
{
    static auto* loader = new RecentThumbnailLoader(
        RecentThumbnailCache(RecentThumbnailCache::defaultFolder()), QCoreApplication::instance());
    return *loader;
}

void RecentThumbnailLoader::load(const QUrl& url, RecentCaptureItem::Kind kind, const QSizeF& targetSize,
    qreal devicePixelRatio, QObject* receiver, Done done)
{
    // Set to false on the GUI thread when the receiver goes; workers read it before they start.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    QPointer<QObject> guard(receiver);
    QMetaObject::Connection watch = connect(
        receiver, &QObject::destroyed, this, [alive] { alive->store(false); }, Qt::DirectConnection);
    Renderer renderer = renderer_;
    const RecentThumbnailCache cache = cache_;
    QPointer<RecentThumbnailLoader> self(this);
    pool_.start([=, done = std::move(done)]() mutable {
        std::optional<QImage> image;
        if (alive->load())
            image = cachedOrRendered(cache, renderer, url, kind, targetSize, devicePixelRatio);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=, done = std::move(done), image = std::move(image)]() mutable {
                if (self)
                    self->disconnect(watch);
                if (guard && alive->load())
                    done(url, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void RecentThumbnailLoader::waitForIdle()
{
    pool_.waitForDone();
}
