#pragma once

#include <QuorlinCaptureKit/Recents/RecentCaptureItem.h>
#include <QuorlinCaptureKit/Recents/RecentThumbnailCache.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Renders recent-capture thumbnails on a small pool of worker threads, so that a strip of two
// dozen cards never stalls the interface, and hands each result back on the GUI thread. A request
// whose receiver is gone (its card left the strip) is dropped: before it starts, and again when
// its result arrives. A thumbnail made once is kept in the disk cache and read from there the next
// time (also after a restart) while its file is unchanged; only a miss renders.
class RecentThumbnailLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QUrl& url, std::optional<QImage> image)>;
    using Renderer = std::function<std::optional<QImage>(
        const QUrl& url, RecentCaptureItem::Kind kind, const QSizeF& targetSize, qreal devicePixelRatio)>;

    static constexpr int workerCount = 3;

    explicit RecentThumbnailLoader(RecentThumbnailCache cache, QObject* parent = nullptr);
    ~RecentThumbnailLoader() override;

    // The loader the panel's cards share (its cache in the application's cache folder).
    static RecentThumbnailLoader& shared();

    // Renders the thumbnail and calls done on the GUI thread, unless receiver is destroyed first.
    void load(const QUrl& url, RecentCaptureItem::Kind kind, const QSizeF& targetSize, qreal devicePixelRatio,
        QObject* receiver, Done done);

    // Tests and benchmarks: what renders (default: RecentThumbnailRenderer::thumbnail).
    void setRenderer(Renderer renderer) { renderer_ = std::move(renderer); }
    // Waits until every queued render has finished (results still arrive through the event loop).
    void waitForIdle();

private:
    QThreadPool pool_;
    RecentThumbnailCache cache_;
    Renderer renderer_;
};
