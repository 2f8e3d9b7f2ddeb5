#include "Replay/SessionActivityAnalyzer.h"

#include "Replay/SessionReplayComposer.h"

#include <QMap>

#include <cmath>

namespace SessionActivityAnalyzer {

QList<SessionPageActivity> pageActivities(const QList<SessionTimedEvent>& events)
{
    return events.isEmpty() ? QList<SessionPageActivity> {} : pageActivities(events, events.last().elapsedSeconds);
}

QList<SessionPageActivity> pageActivities(const QList<SessionTimedEvent>& events, double duration)
{
    if (events.isEmpty())
        return {};
    QMap<qint64, SessionPageActivity> table;
    auto entry = [&table](qint64 page) -> SessionPageActivity& {
        auto it = table.find(page);
        if (it == table.end())
            it = table.insert(page, SessionPageActivity { page, 0, 0, 0.0 });
        return *it;
    };
    qint64 current = SessionReplayComposer::startPage(events);
    double lastChange = 0.0;
    for (const SessionTimedEvent& timed : events) {
        const SessionEvent& event = timed.event;
        switch (event.kind) {
        case SessionEvent::Kind::slideChanged: {
            SessionPageActivity& outgoing = entry(current);
            const double shown = timed.elapsedSeconds - lastChange;
            if (shown >= 0) // false for NaN too
                outgoing.dwellSeconds += shown;
            lastChange = timed.elapsedSeconds;
            current = event.index;
            break;
        }
        case SessionEvent::Kind::drawingAdded:
            entry(event.index).drawings += 1;
            break;
        case SessionEvent::Kind::pageReplaced: {
            SessionPageActivity& page = entry(event.index);
            page.drawings = std::max<qint64>(page.drawings, event.items.size());
            break;
        }
        case SessionEvent::Kind::bookmark:
            entry(current).bookmarks += 1;
            break;
        default:
            break;
        }
    }
    SessionPageActivity& last = entry(current);
    const double shown = duration - lastChange;
    if (shown >= 0)
        last.dwellSeconds += shown;
    return table.values();
}

QList<SessionTimelineMarker> timelineMarkers(const QList<SessionTimedEvent>& events)
{
    QList<SessionTimelineMarker> markers;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const SessionTimedEvent& timed = events[i];
        if (timed.event.kind == SessionEvent::Kind::slideChanged) {
            markers.append({ i, timed.elapsedSeconds, SessionTimelineMarker::Kind::slideChanged, {},
                SessionBookmarkCategory::note });
        } else if (timed.event.kind == SessionEvent::Kind::bookmark) {
            markers.append({ i, timed.elapsedSeconds, SessionTimelineMarker::Kind::bookmark, timed.event.title,
                timed.event.category.value_or(SessionBookmarkCategory::note) });
        }
    }
    return markers;
}

SessionEventStatistics eventStatistics(const QList<SessionTimedEvent>& events)
{
    SessionEventStatistics statistics;
    for (const SessionTimedEvent& timed : events) {
        switch (timed.event.kind) {
        case SessionEvent::Kind::slideChanged:
            ++statistics.slideChanges;
            break;
        case SessionEvent::Kind::drawingAdded:
            ++statistics.drawings;
            break;
        case SessionEvent::Kind::pageReplaced:
            statistics.drawings = std::max<qint64>(statistics.drawings, timed.event.items.size());
            break;
        case SessionEvent::Kind::bookmark:
            ++statistics.bookmarks;
            break;
        default:
            break;
        }
    }
    return statistics;
}

} // namespace SessionActivityAnalyzer
