// The decks of a session joined from lectures on different decks, for SessionReplayModel.
#include "Replay/ReplayDeckParts.h"
#include "Replay/SessionReplayModel.h"
#include "Sessions/SessionDeckParts.h"
#include "Slides/SlideDeckLoader.h"

void SessionReplayModel::startDeckParts()
{
    deckParts_ = ReplayDeckParts::make(*session_, &SessionReplayModel::isOpenableDeckPath);
    if (!deckParts_)
        return;
    connect(deckParts_.get(), &ReplayDeckParts::loadEnded, this, [this] {
        // Announced like the first deck: the canvas watches the new loaders and repaints.
        emit objectWillChange();
        emit deckChanged();
        if (!isDeckLoading())
            emit deckLoadEnded();
    });
    emit objectWillChange();
    emit deckChanged();
}

const QList<SessionTimedEvent>& SessionReplayModel::pageLineEvents() const
{
    return deckParts_ ? deckParts_->events() : session_->events;
}

bool SessionReplayModel::isDeckLoading() const
{
    return pendingDeck_ != nullptr || (deckParts_ && deckParts_->isLoading());
}

SlideDeckLoader* SessionReplayModel::deckForPage(qint64 page) const
{
    return deckParts_ ? deckParts_->deckForPage(page, deck_.get()) : deck_.get();
}

qint64 SessionReplayModel::deckPageIndex(qint64 page) const
{
    return deckParts_ ? SessionDeckParts::pageInPart(page) : page;
}

QList<SlideDeckLoader*> SessionReplayModel::decks() const
{
    QList<SlideDeckLoader*> result;
    if (deck_)
        result.append(deck_.get());
    if (deckParts_)
        result += deckParts_->loaders();
    return result;
}
