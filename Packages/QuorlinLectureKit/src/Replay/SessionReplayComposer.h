#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QList>
#include <QMap>


// What a recorded lecture looked like at one moment: the page shown, the ink of every page
// touched so far (a cleared page keeps its entry, empty) and whether the lecture timer ran.
struct SessionReplaySnapshot {
    qint64 slideIndex = 0;
    QMap<qint64, QList<SerializedDrawnItem>> drawings;
    bool timerRunning = false;
    bool operator==(const SessionReplaySnapshot&) const = default;
};

// The same moment with the ink as live items (fresh identities on every composition).
struct SessionReplayDrawingSnapshot {
    qint64 slideIndex = 0;
    QMap<qint64, QList<DrawnItem>> drawings;
    bool timerRunning = false;
    // The ink of the page shown; empty when it has none.
    QList<DrawnItem> currentPageDrawings() const { return drawings.value(slideIndex); }
};

// Rebuilds any moment of a session by replaying its events from the start. Pure: no state, no
// files, no failure. The walk is the reference: SessionReplayIndex answers the same without it.
namespace SessionReplayComposer {

// How soon after the start a slide change still tells the page the session started on: the
// recorder logs that page as the session starts, and older recordings did so a moment later.
inline constexpr double openingSeconds = 0.5;
// The page shown when the session started: that of the first slide change when it lies within
// openingSeconds of the start, else the first page.
qint64 startPage(const QList<SessionTimedEvent>& events);

// From the start page (at any time from 0 on), applies, in list order, every event whose time is
// at or before `time` (the list need not be sorted; events of later or non-numeric times are
// skipped).
SessionReplaySnapshot compose(const QList<SessionTimedEvent>& events, double time);
SessionReplayDrawingSnapshot composeDrawings(const QList<SessionTimedEvent>& events, double time);
// The same moment with the ink of the page shown only (the other pages are left out): what a
// frame of the replay draws, without converting the ink of every page touched so far.
SessionReplayDrawingSnapshot composeShownPage(const QList<SessionTimedEvent>& events, double time);
// The index of the last slide change in the list, whatever its time; 0 without one.
qint64 slideIndexAfter(const QList<SessionTimedEvent>& events);

} // namespace SessionReplayComposer
