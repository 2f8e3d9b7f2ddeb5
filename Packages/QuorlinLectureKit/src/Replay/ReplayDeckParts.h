#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct LectureSession;
class SlideDeckLoader;

// The decks of a loaded session joined from lectures on different decks (LectureSession::
// deckParts), for its replay: a loader for each deck of the later parts (the model composes the
// session's events on one page line, SessionDeckParts::pageLineEvents). The first part's deck is the replay model's own; a
// later part on the same deck as it is drawn from that one, and later parts on one deck share a
// loader. A deck path that may not be opened leaves its part without a deck (its pages are shown
// as missing). GUI thread.
class ReplayDeckParts : public QObject {
    Q_OBJECT
public:
    // Whether a stored deck path may be opened (the replay model's rule).
    using OpenableDeck = std::function<bool(const QString& path)>;

    // None for a session given on one deck. The later decks begin opening at once.
    static std::unique_ptr<ReplayDeckParts> make(const LectureSession& session, const OpenableDeck& openable);
    ~ReplayDeckParts() override;

    // The deck a page of the page line is drawn from: `own` (the model's deck) for the first part
    // and the parts on its deck; none for a part without a deck that can be opened.
    SlideDeckLoader* deckForPage(qint64 page, SlideDeckLoader* own) const;
    // The loaders of the later decks (the canvas repaints when one of them has drawn a page).
    QList<SlideDeckLoader*> loaders() const;
    // A later deck is still opening.
    bool isLoading() const;
    // Whether a part names a deck none of which can be shown: its path may not be opened, or its
    // deck opened without a page. A part on the model's deck is missing when `ownMissing`.
    bool isPartMissing(qsizetype part, bool ownMissing) const;
    // Whether a part is drawn from the model's own deck.
    bool isOnOwnDeck(qsizetype part) const;
    qsizetype partCount() const { return partPaths_.size(); }
    // Opens `path` for the deck of a later part not on the model's deck, and for every other part
    // that named the same deck: they show its pages once it has opened with one, and none when it
    // gives none (the deck shown before is dropped, as a failed relocation of the first deck
    // does). A later relocation of the same deck supersedes one still opening. Nothing is written
    // into the session file.
    void relocate(qsizetype part, const QString& path);

signals:
    // The last of the later decks still opening has finished, opened or not.
    void loadEnded();

private:
    ReplayDeckParts() = default;
    // A loader counted as opening until it finishes; `finished` runs first then (may be empty).
    qsizetype addLoader(std::function<void()> finished);

    // For each part: the index of its loader in loaders_, -1 for the model's own deck, none
    // without a deck.
    QList<std::optional<qsizetype>> partDecks_;
    // For each part: the deck path the session stored for it.
    QList<std::optional<QString>> partPaths_;
    // The relocations begun for each stored deck (by the first part naming it): a finished
    // relocation that is not the last begun is dropped.
    QList<quint64> relocations_;
    std::vector<std::unique_ptr<SlideDeckLoader>> loaders_;
    int pending_ = 0;
};
