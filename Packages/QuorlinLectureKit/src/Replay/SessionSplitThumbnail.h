#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>
#include <QuorlinLectureKit/Sessions/SessionSplitter.h>

#include <QList>
#include <QString>

#include <optional>

class SlideDeckLoader;

// Part 2's thumbnail of a split: the page shown at the end of part 1's events, from a deck loader
// of its own (the replay's deck and lecture mode's stay untouched), fitted in 240 × 135 on black
// and written as PNG. The deck opens as decks do, on its workers (a PowerPoint deck is converted
// first, which can take long): the maker waits for it through the event loop without ever
// holding it, so every window keeps taking input meanwhile. GUI thread.
namespace SessionSplitThumbnail {

inline constexpr int width = 240;
inline constexpr int height = 135;

// The page a thumbnail shows: the last slide change of the events, else the first page.
qint64 page(const QList<SessionTimedEvent>& events);
// Starts the maker; `done` gets the written file's name, or nothing (no deck, a page past the
// deck, a deck that does not open, a file that cannot be written), from a later turn of the
// event loop or at once.
void make(const QList<SessionTimedEvent>& events, const std::optional<QString>& deckPath, const QString& outputPath,
    SessionSplitter::ThumbnailDone done);
// The maker as the splitter takes it.
SessionSplitter::AsyncThumbnailProvider provider();
// Draws the page of an opened deck and writes it; the file's name, or nothing.
std::optional<QString> write(const SlideDeckLoader& deck, qint64 page, const QString& outputPath);

} // namespace SessionSplitThumbnail
