#include "Recents/RecentThumbnailLoader.h"

#include "Recents/RecentThumbnailRenderer.h"

#include <QCoreApplication>
#include <QRunnable>

RecentThumbnailLoader::RecentThumbnailLoader(QObject* parent)
    : QObject(parent)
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
    static auto* loader = new RecentThumbnailLoader(QCoreApplication::instance());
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
    QPointer<RecentThumbnailLoader> self(this);
    pool_.start([=, done = std::move(done)]() mutable {
        std::optional<QImage> image;
        if (alive->load())
            image = renderer(url, kind, targetSize, devicePixelRatio);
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
