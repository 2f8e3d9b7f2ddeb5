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
    return composeShownPage(events, ShownPageIndex::of(events), time);
}

ShownPageIndex ShownPageIndex::of(const QList<SessionTimedEvent>& events)
{
    ShownPageIndex index;
    index.startPage = SessionReplayComposer::startPage(events);
    for (qsizetype at = 0; at < events.size(); ++at) {
        const SessionEvent& event = events.at(at).event;
        switch (event.kind) {
        case SessionEvent::Kind::slideChanged:
        case SessionEvent::Kind::timerStarted:
        case SessionEvent::Kind::timerPaused:
        case SessionEvent::Kind::timerReset:
            index.slidesAndTimer.push_back({ events.at(at).elapsedSeconds, event.kind, event.index });
            break;
        case SessionEvent::Kind::drawingAdded:
        case SessionEvent::Kind::pageReplaced:
        case SessionEvent::Kind::pageCleared:
            index.inkByPage[event.index].push_back(at);
            break;
        case SessionEvent::Kind::bookmark:
            break;
        }
    }
    return index;
}

SessionReplayDrawingSnapshot composeShownPage(
    const QList<SessionTimedEvent>& events, const ShownPageIndex& index, double time)
{
    // First the page and the timer at that moment, then the ink events of that page alone; the
    // page's items are referenced, not copied, until the survivors are converted.
    SessionReplayDrawingSnapshot snapshot;
    if (time >= 0)
        snapshot.slideIndex = index.startPage;
    for (const ShownPageIndex::Step& step : index.slidesAndTimer) {
        if (step.time <= time)
            applySlideAndTimer(step.kind, step.index, snapshot);
    }
    const auto page = index.inkByPage.constFind(snapshot.slideIndex);
    if (page == index.inkByPage.constEnd())
        return snapshot;
    bool pageTouched = false;
    QList<const SerializedDrawnItem*> items;
    for (const qsizetype at : *page) {
        if (at < 0 || at >= events.size())
            continue;
        const SessionTimedEvent& timed = events.at(at);
        if (!(timed.elapsedSeconds <= time) || timed.event.index != snapshot.slideIndex)
            continue;
        switch (timed.event.kind) {
        case SessionEvent::Kind::drawingAdded:
            items.append(&timed.event.item);
            pageTouched = true;
            break;
        case SessionEvent::Kind::pageReplaced:
            items.clear();
            for (const SerializedDrawnItem& item : timed.event.items)
                items.append(&item);
            pageTouched = true;
            break;
        case SessionEvent::Kind::pageCleared:
            items.clear();
            pageTouched = true;
            break;
        default:
            break;
        }
    }
    if (pageTouched) {
        QList<DrawnItem>& converted = snapshot.drawings[snapshot.slideIndex];
        converted.reserve(items.size());
        for (const SerializedDrawnItem* item : items)
            converted.append(item->drawnItem());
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
