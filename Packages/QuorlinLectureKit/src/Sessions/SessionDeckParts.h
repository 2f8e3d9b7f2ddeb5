#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

struct LectureSession;

// From one event of a session onward, the deck the lecture was given on. A session joined from
// lectures on different decks (SessionMerger) names its first deck in its own fields, as every
// session does, and each later deck in a part of its "deckParts" list; a reader that knows no
// parts shows the whole session on the first deck, and the pages inked before a later part are
// cleared where it begins, so even there no lecture's ink shows under another's.
struct SessionDeckPart {
    qint64 fromEvent = 0; // the index in the session's events of the part's first event
    double fromSeconds = 0; // where the part begins on the session's time line
    std::optional<QString> sourceURL; // none: that lecture was given without a deck
    std::optional<QString> sourceName;
    bool operator==(const SessionDeckPart&) const = default;
};

// The rules of deck parts, their JSON form, and the one page line on which a replay shows them:
// part k's page p is page k × pagesPerPart + p there, so each page is drawn from its own part's
// deck and the ink of one part can never land on another's slides, even on the same page number.
namespace SessionDeckParts {

// A session holds at most this many decks in turn (its own and those of the list).
inline constexpr qsizetype maximumParts = 64;
// A part's pages on the page line; pages past it are shown as its last. The whole page line
// (maximumParts × pagesPerPart) fits one part of a book's film.
inline constexpr qint64 pagesPerPart = qint64(1) << 14;
inline constexpr qsizetype maximumTextLength = 4096;

// Why a list does not fit a session of `eventCount` events; none when it does. Parts begin at
// events 0…eventCount in order, at finite times of 0 s or later in order, name a deck by a
// non-empty path, and are at most maximumParts - 1; texts are at most maximumTextLength long.
std::optional<QString> validationError(const QList<SessionDeckPart>& parts, qsizetype eventCount);

// The "deckParts" value of a session's JSON; a list that does not validate reads as none, with
// the reason (and where) in `error`.
QJsonArray encoded(const QList<SessionDeckPart>& parts);
std::optional<QList<SessionDeckPart>> decoded(const QJsonValue& value, qsizetype eventCount, QString* error);

// One part of a session as a whole: the session's own deck for the first.
struct Span {
    qsizetype firstEvent = 0;
    qsizetype endEvent = 0; // one past the part's last event
    double fromSeconds = 0;
    std::optional<QString> sourceURL;
    std::optional<QString> sourceName;
    std::optional<QByteArray> sourceBookmarkData; // the first part's only
};
// The session's parts in order: one for a session of one deck. Expects a valid list.
QList<Span> spans(const LectureSession& session);
// The part shown at a moment: the last one begun by then.
qsizetype partAt(const LectureSession& session, double time);
// Whether two deck paths name the same deck (both none counts as the same).
bool sameDeck(const std::optional<QString>& a, const std::optional<QString>& b);

// The session's events on the page line: each part begins at its time on its first page with
// the timer stopped, and every page an event names is moved to its part's stretch.
QList<SessionTimedEvent> pageLineEvents(const LectureSession& session);
// Whether an event of this kind carries a page number in its index (a slide change or ink).
bool namesPage(SessionEvent::Kind kind);
inline qint64 partOfPage(qint64 page)
{
    return page < 0 ? 0 : page / pagesPerPart;
}
inline qint64 pageInPart(qint64 page)
{
    return page < 0 ? page : page % pagesPerPart;
}

// The parts of an event list cut from `source` (a split's half): `partOfEvent` gives, for each
// event of the new list, the part of the source it came from. The new list begins in part
// `firstPart` (whose deck the new session names itself); its time line is the source's moved
// back by `shift` seconds and ends at `until` (source time), so parts begun by then without an
// event of the list are kept, at its end.
QList<SessionDeckPart> recut(
    const LectureSession& source, const QList<qsizetype>& partOfEvent, qsizetype firstPart, double shift, double until);

} // namespace SessionDeckParts
