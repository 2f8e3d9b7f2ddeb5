#include "Replay/ReplayDeckParts.h"

#include "Sessions/LectureSession.h"
#include "Sessions/SessionDeckParts.h"
#include "Slides/SlideDeckLoader.h"

#include <QUrl>

std::unique_ptr<ReplayDeckParts> ReplayDeckParts::make(const LectureSession& session, const OpenableDeck& openable)
{
    if (session.deckParts.isEmpty())
        return nullptr;
    std::unique_ptr<ReplayDeckParts> parts(new ReplayDeckParts);
    parts->events_ = SessionDeckParts::pageLineEvents(session);
    const QList<SessionDeckParts::Span> spans = SessionDeckParts::spans(session);
    QList<QString> paths;
    for (qsizetype k = 0; k < spans.size(); ++k) {
        const std::optional<QString>& path = spans[k].sourceURL;
        if (k == 0 || SessionDeckParts::sameDeck(path, session.sourceURL)) {
            parts->partDecks_.append(qsizetype(-1));
            continue;
        }
        if (!path || !openable(*path)) {
            parts->partDecks_.append(std::nullopt);
            continue;
        }
        qsizetype index = -1;
        for (qsizetype i = 0; i < paths.size() && index < 0; ++i) {
            if (SessionDeckParts::sameDeck(paths[i], *path))
                index = i;
        }
        if (index < 0) {
            index = paths.size();
            paths.append(*path);
        }
        parts->partDecks_.append(index);
    }
    ReplayDeckParts* self = parts.get();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        auto loader = std::make_unique<SlideDeckLoader>();
        connect(loader.get(), &SlideDeckLoader::loadFinished, self, [self] {
            if (--self->pending_ == 0)
                emit self->loadEnded();
        });
        ++parts->pending_;
        parts->loaders_.push_back(std::move(loader));
    }
    // Started once all are counted, so that a load finishing at once never ends the count early.
    for (qsizetype i = 0; i < paths.size(); ++i)
        parts->loaders_[size_t(i)]->load(QUrl::fromLocalFile(paths[i]));
    return parts;
}

ReplayDeckParts::~ReplayDeckParts()
{
    // A paint or an export may still be inside a call to one of the loaders: they go later.
    for (std::unique_ptr<SlideDeckLoader>& loader : loaders_) {
        loader->disconnect(this);
        loader.release()->deleteLater();
    }
}

SlideDeckLoader* ReplayDeckParts::deckForPage(qint64 page, SlideDeckLoader* own) const
{
    const qint64 part = SessionDeckParts::partOfPage(page);
    if (part >= partDecks_.size())
        return nullptr;
    const std::optional<qsizetype> deck = partDecks_[qsizetype(part)];
    if (!deck)
        return nullptr;
    return *deck < 0 ? own : loaders_[size_t(*deck)].get();
}

QList<SlideDeckLoader*> ReplayDeckParts::loaders() const
{
    QList<SlideDeckLoader*> result;
    for (const std::unique_ptr<SlideDeckLoader>& loader : loaders_)
        result.append(loader.get());
    return result;
}

bool ReplayDeckParts::isLoading() const
{
    return pending_ > 0;
}
