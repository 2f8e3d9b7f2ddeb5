#include "Replay/SessionReplayComposer.h"

namespace SessionReplayComposer {

namespace {

// The shown slide and the timer: the part of an event every snapshot follows.
template <typename Snapshot> void applySlideAndTimer(SessionEvent::Kind kind, qint64 index, Snapshot& snapshot)
{
    switch (kind) {
    case SessionEvent::Kind::slideChanged:
        snapshot.slideIndex = index;
        break;
    case SessionEvent::Kind::timerStarted:
        snapshot.timerRunning = true;
        break;
    case SessionEvent::Kind::timerPaused:
    case SessionEvent::Kind::timerReset:
        snapshot.timerRunning = false;
        break;
    default:
        break;
    }
}

void apply(const SessionEvent& event, SessionReplaySnapshot& snapshot)
{
    switch (event.kind) {
    case SessionEvent::Kind::drawingAdded:
        snapshot.drawings[event.index].append(event.item);
        break;
    case SessionEvent::Kind::pageReplaced:
        snapshot.drawings[event.index] = event.items;
        break;
    case SessionEvent::Kind::pageCleared:
        snapshot.drawings[event.index].clear();
        break;
    default:
        applySlideAndTimer(event.kind, event.index, snapshot);
        break;
    }
}

} // namespace

qint64 startPage(const QList<SessionTimedEvent>& events)
{
    for (const SessionTimedEvent& timed : events) {
        if (timed.event.kind == SessionEvent::Kind::slideChanged)
            return timed.elapsedSeconds <= openingSeconds ? timed.event.index : 0;
    }
    return 0;
}

SessionReplaySnapshot compose(const QList<SessionTimedEvent>& events, double time)
{
    SessionReplaySnapshot snapshot;
    if (time >= 0)
        snapshot.slideIndex = startPage(events);
    for (const SessionTimedEvent& timed : events) {
        // A NaN time compares false and is skipped like a later one.
        if (timed.elapsedSeconds <= time)
            apply(timed.event, snapshot);
    }
    return snapshot;
}

SessionReplayDrawingSnapshot composeDrawings(const QList<SessionTimedEvent>& events, double time)
{
    const SessionReplaySnapshot stored = compose(events, time);
    SessionReplayDrawingSnapshot snapshot;
    snapshot.slideIndex = stored.slideIndex;
    snapshot.timerRunning = stored.timerRunning;
    for (auto it = stored.drawings.cbegin(); it != stored.drawings.cend(); ++it) {
        QList<DrawnItem>& items = snapshot.drawings[it.key()];
        items.reserve(it.value().size());
        for (const SerializedDrawnItem& item : it.value())
            items.append(item.drawnItem());
    }
    return snapshot;
}

SessionReplayDrawingSnapshot composeShownPage(const QList<SessionTimedEvent>& events, double time)
{
    const SessionReplaySnapshot stored = compose(events, time);
    SessionReplayDrawingSnapshot snapshot;
    snapshot.slideIndex = stored.slideIndex;
    snapshot.timerRunning = stored.timerRunning;
    if (const auto page = stored.drawings.constFind(stored.slideIndex); page != stored.drawings.constEnd()) {
        QList<DrawnItem>& items = snapshot.drawings[stored.slideIndex];
        items.reserve(page->size());
        for (const SerializedDrawnItem& item : *page)
            items.append(item.drawnItem());
    }
    return snapshot;
}

qint64 slideIndexAfter(const QList<SessionTimedEvent>& events)
{
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->event.kind == SessionEvent::Kind::slideChanged)
            return it->event.index;
    }
    return 0;
}

} // namespace SessionReplayComposer
