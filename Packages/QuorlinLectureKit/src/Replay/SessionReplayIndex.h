#pragma once

#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QList>

#include <optional>
#include <vector>

// A session's events arranged so that any moment is composed without walking them all: the shown
// page and the lecture timer by a binary search over their events in time order, and each page's
// ink from its own events, in list order, with where each prefix was last replaced or cleared.
// Answers exactly what SessionReplayComposer's walk over the list answers at every time, for
// events in any order (a page whose events are not in time order is walked, that page only).
//
// Built once for a list (any thread; it keeps a shared copy of the list) and read-only after
// that, so one index may be read from several threads.
class SessionReplayIndex {
public:
    SessionReplayIndex() = default;
    explicit SessionReplayIndex(QList<SessionTimedEvent> events);

    const QList<SessionTimedEvent>& events() const { return events_; }
    // The page shown when the session started (SessionReplayComposer::startPage).
    qint64 startPage() const { return startPage_; }

    qint64 slideIndexAt(double time) const;
    bool timerRunningAt(double time) const;

    // One page's ink at a moment: the items of the event that last replaced the page (none when
    // it was cleared, or neither), then the drawings added after that, in list order.
    class PageInk {
    public:
        qint64 page() const { return page_; }
        // Whether any ink event of the page had happened (a cleared page is touched, and empty).
        bool touched() const { return touched_; }
        qsizetype size() const { return baseCount() + addedCount(); }
        const SerializedDrawnItem& at(qsizetype i) const;
        QList<SerializedDrawnItem> items() const;

        // How many of this ink's first items `drawn` already shows, when this ink is `drawn` with
        // drawings added after it (the same base, and its drawings first); none otherwise.
        std::optional<qsizetype> continues(const PageInk& drawn) const;

    private:
        friend class SessionReplayIndex;
        qsizetype baseCount() const;
        qsizetype addedCount() const;
        const SerializedDrawnItem& added(qsizetype i) const;

        const SessionReplayIndex* index_ = nullptr;
        qint64 page_ = 0;
        bool touched_ = false;
        // The list position of the event that replaced or cleared the page; -1 without one.
        qsizetype baseEvent_ = -1;
        // The page's track entries of the drawings added after the base: [from, to) of the track
        // when its events are in time order, else the entries picked one by one.
        qsizetype trackStart_ = 0;
        qsizetype from_ = 0;
        qsizetype to_ = 0;
        bool picked_ = false;
        std::vector<qsizetype> pickedEntries_;
    };
    PageInk inkAt(qint64 page, double time) const;

    // The same values as SessionReplayComposer's functions of these names.
    SessionReplaySnapshot compose(double time) const;
    SessionReplayDrawingSnapshot composeDrawings(double time) const;
    SessionReplayDrawingSnapshot composeShownPage(double time) const;

private:
    template <typename Snapshot, typename ItemsOf> Snapshot composeWith(double time, ItemsOf itemsOf) const;
    // Slide changes or timer events, sorted by time (then list order), with the latest-listed one
    // among each prefix: the one in force at any time is that of the prefix up to the time.
    struct Steps {
        std::vector<double> times;
        std::vector<qint64> values;
        std::vector<qsizetype> latest; // for each prefix, the entry listed last
        std::optional<qint64> at(double time) const;
    };
    // One page's ink events in list order: where they lie in the flat arrays.
    struct Track {
        qint64 page = 0;
        qsizetype start = 0;
        qsizetype count = 0;
        bool inTimeOrder = true;
    };
    const Track* track(qint64 page) const;

    QList<SessionTimedEvent> events_;
    qint64 startPage_ = 0;
    Steps slides_;
    Steps timer_; // 1 started, 0 paused or reset
    std::vector<Track> tracks_; // by page
    // For each ink event of every track, in track order: its list position and time, and the
    // track entry of the last replace or clear at or before it (-1 none).
    std::vector<qsizetype> positions_;
    std::vector<double> times_;
    std::vector<qsizetype> lastBase_;
};
