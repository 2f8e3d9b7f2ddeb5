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
    const QList<SessionDeckParts::Span> spans = SessionDeckParts::spans(session);
    QList<QString> paths;
    for (qsizetype k = 0; k < spans.size(); ++k) {
        const std::optional<QString>& path = spans[k].sourceURL;
        parts->partPaths_.append(path);
        parts->relocations_.append(0);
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
    for (qsizetype i = 0; i < paths.size(); ++i)
        parts->addLoader({});
    // Started once all are counted, so that a load finishing at once never ends the count early.
    for (qsizetype i = 0; i < paths.size(); ++i)
        parts->loaders_[size_t(i)]->load(QUrl::fromLocalFile(paths[i]));
    return parts;
}

qsizetype ReplayDeckParts::addLoader(std::function<void()> finished)
{
    auto loader = std::make_unique<SlideDeckLoader>();
    connect(loader.get(), &SlideDeckLoader::loadFinished, this, [this, finished = std::move(finished)] {
        if (finished)
            finished();
        if (--pending_ == 0)
            emit loadEnded();
    });
    ++pending_;
    loaders_.push_back(std::move(loader));
    return qsizetype(loaders_.size()) - 1;
}

bool ReplayDeckParts::isOnOwnDeck(qsizetype part) const
{
    return part >= 0 && part < partDecks_.size() && partDecks_[part] == qsizetype(-1);
}

bool ReplayDeckParts::isPartMissing(qsizetype part, bool ownMissing) const
{
    if (part < 0 || part >= partDecks_.size() || !partPaths_[part] || partPaths_[part]->isEmpty())
        return false;
    const std::optional<qsizetype> deck = partDecks_[part];
    if (!deck)
        return true;
    if (*deck < 0)
        return ownMissing;
    const SlideDeckLoader& loader = *loaders_[size_t(*deck)];
    return !loader.isLoading() && loader.pageCount() < 1;
}

void ReplayDeckParts::relocate(qsizetype part, const QString& path)
{
    if (part <= 0 || part >= partDecks_.size() || isOnOwnDeck(part))
        return;
    const std::optional<QString> stored = partPaths_[part];
    if (!stored || stored->isEmpty())
        return; // the part was given without a deck
    // The first part naming the stored deck keeps the count of its relocations.
    qsizetype owner = part;
    for (qsizetype k = 1; k < part; ++k) {
        if (!isOnOwnDeck(k) && SessionDeckParts::sameDeck(partPaths_[k], stored)) {
            owner = k;
            break;
        }
    }
    const quint64 serial = ++relocations_[owner];
    const qsizetype index = qsizetype(loaders_.size());
    addLoader([this, index, owner, serial, stored] {
        if (relocations_[owner] != serial)
            return; // a later relocation of the deck is under way
        const bool opened = loaders_[size_t(index)]->pageCount() >= 1;
        for (qsizetype k = 1; k < partDecks_.size(); ++k) {
            if (!isOnOwnDeck(k) && SessionDeckParts::sameDeck(partPaths_[k], stored))
                partDecks_[k] = opened ? std::optional<qsizetype>(index) : std::nullopt;
        }
    });
    SlideDeckLoader* loader = loaders_[size_t(index)].get();
    loader->load(QUrl::fromLocalFile(path));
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
