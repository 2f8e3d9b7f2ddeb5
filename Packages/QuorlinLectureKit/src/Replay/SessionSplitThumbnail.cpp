#include "Replay/SessionSplitThumbnail.h"

#include "Replay/SessionReplayModel.h"
#include "Slides/SlideDeckLoader.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace SessionSplitThumbnail {

qint64 page(const QList<SessionTimedEvent>& events)
{
    qint64 shown = 0;
    for (const SessionTimedEvent& timed : events) {
        if (timed.event.kind == SessionEvent::Kind::slideChanged)
            shown = timed.event.index;
    }
    return shown;
}

std::optional<QString> write(const SlideDeckLoader& deck, qint64 page, const QString& outputPath)
{
    if (page < 0 || page >= deck.pageCount())
        return std::nullopt;
    const QSize size(width, height);
    const std::optional<QImage> pageImage = deck.renderedImage(static_cast<int>(page), QSizeF(size));
    if (!pageImage || pageImage->isNull())
        return std::nullopt;
    QImage thumbnail(size, QImage::Format_RGB32);
    thumbnail.fill(Qt::black);
    {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(pageImage->size()).scaled(QSizeF(size), Qt::KeepAspectRatio);
        painter.drawImage(
            QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
            *pageImage);
    }
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly) || !thumbnail.save(&file, "PNG") || !file.commit())
        return std::nullopt;
    return QFileInfo(outputPath).fileName();
}

void make(const QList<SessionTimedEvent>& events, const std::optional<QString>& deckPath, const QString& outputPath,
    SessionSplitter::ThumbnailDone done)
{
    if (!deckPath || !SessionReplayModel::isOpenableDeckPath(*deckPath)) {
        done(std::nullopt);
        return;
    }
    const qint64 shown = page(events);
    auto* loader = new SlideDeckLoader;
    // Answered once, whichever way the load ends (a load can end inside load() itself).
    auto answered = std::make_shared<bool>(false);
    auto finish = [loader, shown, outputPath, done, answered] {
        if (*answered)
            return;
        *answered = true;
        const std::optional<QString> name = write(*loader, shown, outputPath);
        loader->deleteLater();
        done(name);
    };
    QObject::connect(loader, &SlideDeckLoader::loadFinished, loader, finish, Qt::QueuedConnection);
    loader->load(QUrl::fromLocalFile(*deckPath));
    if (!loader->isLoading())
        QTimer::singleShot(0, loader, finish);
}

SessionSplitter::AsyncThumbnailProvider provider()
{
    return [](const QList<SessionTimedEvent>& events, const std::optional<QString>& deckPath,
               const QString& outputPath, SessionSplitter::ThumbnailDone done) {
        make(events, deckPath, outputPath, std::move(done));
    };
}

} // namespace SessionSplitThumbnail
