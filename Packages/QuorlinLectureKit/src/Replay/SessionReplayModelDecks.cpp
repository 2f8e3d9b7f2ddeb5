// The decks of a session joined from lectures on different decks, for SessionReplayModel.
#include "Replay/ReplayDeckParts.h"
#include "Replay/SessionReplayModel.h"
#include "Sessions/SessionDeckParts.h"
#include "Slides/SlideDeckLoader.h"

#include <QFileInfo>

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
    return index_->events();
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

void SessionReplayModel::relocateDeck(qsizetype part, const QUrl& url)
{
    if (part <= 0 || !deckParts_ || deckParts_->isOnOwnDeck(part)) {
        relocateDeck(url);
        return;
    }
    deckParts_->relocate(part, url.toLocalFile());
    // Announced like a load: the canvas watches the new loader, the toolbar the opening.
    emit objectWillChange();
    emit deckChanged();
}

QList<SessionReplayMissingDeck> SessionReplayModel::missingDecks() const
{
    QList<SessionReplayMissingDeck> result;
    if (!session_)
        return result;
    const bool ownMissing = firstDeckMissing();
    if (ownMissing)
        result.append({ 0, deckPartName(0).value_or(QString()) });
    if (!deckParts_)
        return result;
    const QList<SessionDeckParts::Span> spans = SessionDeckParts::spans(*session_);
    for (qsizetype k = 1; k < deckParts_->partCount() && k < spans.size(); ++k) {
        if (deckParts_->isOnOwnDeck(k) || !deckParts_->isPartMissing(k, ownMissing))
            continue;
        bool listed = false;
        for (const SessionReplayMissingDeck& missing : std::as_const(result))
            listed = listed || SessionDeckParts::sameDeck(spans[missing.part].sourceURL, spans[k].sourceURL);
        if (!listed)
            result.append({ k, deckPartName(k).value_or(QString()) });
    }
    return result;
}

std::optional<QString> SessionReplayModel::deckPartName(qsizetype part) const
{
    if (!session_ || part < 0)
        return std::nullopt;
    const QList<SessionDeckParts::Span> spans = SessionDeckParts::spans(*session_);
    if (part >= spans.size() || !spans[part].sourceURL || spans[part].sourceURL->isEmpty())
        return std::nullopt;
    if (spans[part].sourceName && !spans[part].sourceName->trimmed().isEmpty())
        return spans[part].sourceName->trimmed();
    const QString file = QFileInfo(*spans[part].sourceURL).fileName();
    return file.isEmpty() ? *spans[part].sourceURL : file;
}
