#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QList>

// One page's share of a session: ink counted on it, bookmarks set while it was shown, and how
// long it was shown.
struct SessionPageActivity {
    qint64 pageIndex = 0;
    qint64 drawings = 0;
    qint64 bookmarks = 0;
    double dwellSeconds = 0.0;
    bool operator==(const SessionPageActivity&) const = default;
};

struct SessionEventStatistics {
    qint64 slideChanges = 0;
    qint64 drawings = 0;
    qint64 bookmarks = 0;
    bool operator==(const SessionEventStatistics&) const = default;
};

// A mark on a session's time line: a slide change, or a bookmark with its title and category
// (an absent category reads as note).
struct SessionTimelineMarker {
    enum class Kind { bookmark, slideChanged };
    qint64 id = 0; // the event's position in the list the markers were taken from
    double elapsedSeconds = 0.0;
    Kind kind = Kind::slideChanged;
    QString title;
    SessionBookmarkCategory category = SessionBookmarkCategory::note;
    bool operator==(const SessionTimelineMarker&) const = default;
};

// Summaries of a session's events, whatever their times. Pure.
namespace SessionActivityAnalyzer {

// Sorted by page: the pages the session showed, from the page it started on (SessionReplayComposer::
// startPage), and those it drew on; the last page shown stays until `duration`.
QList<SessionPageActivity> pageActivities(const QList<SessionTimedEvent>& events, double duration);
// The same, with the session ending at the last event's time.
QList<SessionPageActivity> pageActivities(const QList<SessionTimedEvent>& events);
QList<SessionTimelineMarker> timelineMarkers(const QList<SessionTimedEvent>& events);
SessionEventStatistics eventStatistics(const QList<SessionTimedEvent>& events);

inline QList<SessionPageActivity> pageActivities(const LectureSession& session)
{
    return pageActivities(session.events, session.duration());
}
inline QList<SessionTimelineMarker> timelineMarkers(const LectureSession& session)
{
    return timelineMarkers(session.events);
}
inline SessionEventStatistics eventStatistics(const LectureSession& session)
{
    return eventStatistics(session.events);
}

} // namespace SessionActivityAnalyzer
