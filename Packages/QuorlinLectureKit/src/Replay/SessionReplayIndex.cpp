#include "Replay/SessionReplayIndex.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

struct IndexStep {
    double time = 0.0;
    qsizetype position = 0;
    qint64 value = 0;
};

} // namespace

SessionReplayIndex::SessionReplayIndex(QList<SessionTimedEvent> events)
    : events_(std::move(events))
{
    startPage_ = SessionReplayComposer::startPage(events_);

    // An event whose time is not a number never happens: it is left out of every table.
    std::vector<IndexStep> slides;
    std::vector<IndexStep> timer;
    std::vector<std::pair<qint64, qsizetype>> ink;
    for (qsizetype at = 0; at < events_.size(); ++at) {
        const SessionTimedEvent& timed = events_.at(at);
        if (std::isnan(timed.elapsedSeconds))
            continue;
        switch (timed.event.kind) {
        case SessionEvent::Kind::slideChanged:
            slides.push_back({ timed.elapsedSeconds, at, timed.event.index });
            break;
        case SessionEvent::Kind::timerStarted:
            timer.push_back({ timed.elapsedSeconds, at, 1 });
            break;
        case SessionEvent::Kind::timerPaused:
        case SessionEvent::Kind::timerReset:
            timer.push_back({ timed.elapsedSeconds, at, 0 });
            break;
        case SessionEvent::Kind::drawingAdded:
        case SessionEvent::Kind::pageReplaced:
        case SessionEvent::Kind::pageCleared:
            ink.emplace_back(timed.event.index, at);
            break;
        case SessionEvent::Kind::bookmark:
            break;
        }
    }

    const auto makeSteps = [](std::vector<IndexStep>& entries, Steps& steps) {
        std::sort(entries.begin(), entries.end(), [](const IndexStep& a, const IndexStep& b) {
            return std::tie(a.time, a.position) < std::tie(b.time, b.position);
        });
        steps.times.reserve(entries.size());
        steps.values.reserve(entries.size());
        steps.latest.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            steps.times.push_back(entries[i].time);
            steps.values.push_back(entries[i].value);
            const bool later = i == 0 || entries[i].position > entries[size_t(steps.latest.back())].position;
            steps.latest.push_back(later ? qsizetype(i) : steps.latest.back());
        }
    };
    makeSteps(slides, slides_);
    makeSteps(timer, timer_);

    // Each page's ink events together, in list order.
    std::sort(ink.begin(), ink.end());
    positions_.reserve(ink.size());
    times_.reserve(ink.size());
    lastBase_.reserve(ink.size());
    for (size_t i = 0; i < ink.size(); ++i) {
        const auto [page, at] = ink[i];
        if (tracks_.empty() || tracks_.back().page != page)
            tracks_.push_back({ page, qsizetype(i), 0, true });
        Track& track = tracks_.back();
        const SessionTimedEvent& timed = events_.at(at);
        if (track.count > 0 && !(times_.back() <= timed.elapsedSeconds))
            track.inTimeOrder = false;
        const bool base = timed.event.kind != SessionEvent::Kind::drawingAdded;
        lastBase_.push_back(base ? track.count : (track.count > 0 ? lastBase_.back() : -1));
        positions_.push_back(at);
        times_.push_back(timed.elapsedSeconds);
        ++track.count;
    }
}

std::optional<qint64> SessionReplayIndex::Steps::at(double time) const
{
    if (std::isnan(time))
        return std::nullopt;
    const auto end = std::upper_bound(times.begin(), times.end(), time);
    if (end == times.begin())
        return std::nullopt;
    return values[size_t(latest[size_t(end - times.begin() - 1)])];
}

qint64 SessionReplayIndex::slideIndexAt(double time) const
{
    return slides_.at(time).value_or(time >= 0 ? startPage_ : 0);
}

bool SessionReplayIndex::timerRunningAt(double time) const
{
    return timer_.at(time).value_or(0) == 1;
}

const SessionReplayIndex::Track* SessionReplayIndex::track(qint64 page) const
{
    const auto found = std::lower_bound(
        tracks_.begin(), tracks_.end(), page, [](const Track& track, qint64 page) { return track.page < page; });
    return found != tracks_.end() && found->page == page ? &*found : nullptr;
}

SessionReplayIndex::PageInk SessionReplayIndex::inkAt(qint64 page, double time) const
{
    PageInk ink;
    ink.index_ = this;
    ink.page_ = page;
    const Track* found = track(page);
    if (!found || std::isnan(time))
        return ink;
    ink.trackStart_ = found->start;
    const auto first = times_.begin() + found->start;
    if (found->inTimeOrder) {
        // The events that have happened are a prefix of the track.
        const qsizetype applied = std::upper_bound(first, first + found->count, time) - first;
        if (applied == 0)
            return ink;
        ink.touched_ = true;
        const qsizetype base = lastBase_[size_t(found->start + applied - 1)];
        ink.baseEvent_ = base >= 0 ? positions_[size_t(found->start + base)] : -1;
        ink.from_ = base + 1;
        ink.to_ = applied;
        return ink;
    }
    // Out of time order: the page's events are walked as the list would be.
    ink.picked_ = true;
    for (qsizetype entry = 0; entry < found->count; ++entry) {
        if (!(times_[size_t(found->start + entry)] <= time))
            continue;
        ink.touched_ = true;
        const qsizetype at = positions_[size_t(found->start + entry)];
        if (events_.at(at).event.kind == SessionEvent::Kind::drawingAdded) {
            ink.pickedEntries_.push_back(entry);
        } else {
            ink.baseEvent_ = at;
            ink.pickedEntries_.clear();
        }
    }
    return ink;
}

qsizetype SessionReplayIndex::PageInk::baseCount() const
{
    if (baseEvent_ < 0)
        return 0;
    const SessionEvent& event = index_->events_.at(baseEvent_).event;
    return event.kind == SessionEvent::Kind::pageReplaced ? event.items.size() : 0;
}

qsizetype SessionReplayIndex::PageInk::addedCount() const
{
    return picked_ ? qsizetype(pickedEntries_.size()) : to_ - from_;
}

const SerializedDrawnItem& SessionReplayIndex::PageInk::added(qsizetype i) const
{
    const qsizetype entry = picked_ ? pickedEntries_[size_t(i)] : from_ + i;
    return index_->events_.at(index_->positions_[size_t(trackStart_ + entry)]).event.item;
}

const SerializedDrawnItem& SessionReplayIndex::PageInk::at(qsizetype i) const
{
    const qsizetype base = baseCount();
    if (i < base)
        return index_->events_.at(baseEvent_).event.items.at(i);
    return added(i - base);
}

QList<SerializedDrawnItem> SessionReplayIndex::PageInk::items() const
{
    QList<SerializedDrawnItem> result;
    const qsizetype count = size();
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(at(i));
    return result;
}

std::optional<qsizetype> SessionReplayIndex::PageInk::continues(const PageInk& drawn) const
{
    if (drawn.index_ != index_ || drawn.page_ != page_)
        return std::nullopt;
    // Nothing shown yet: all of this goes on top.
    if (drawn.size() == 0)
        return 0;
    if (drawn.baseEvent_ != baseEvent_ || drawn.addedCount() > addedCount())
        return std::nullopt;
    if (!picked_ && !drawn.picked_)
        return drawn.from_ == from_ ? std::optional<qsizetype>(drawn.size()) : std::nullopt;
    const auto entry
        = [](const PageInk& ink, qsizetype i) { return ink.picked_ ? ink.pickedEntries_[size_t(i)] : ink.from_ + i; };
    for (qsizetype i = 0; i < drawn.addedCount(); ++i) {
        if (entry(drawn, i) != entry(*this, i))
            return std::nullopt;
    }
    return drawn.size();
}

namespace {

QList<DrawnItem> drawnItems(const SessionReplayIndex::PageInk& ink)
{
    QList<DrawnItem> items;
    const qsizetype count = ink.size();
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        items.append(ink.at(i).drawnItem());
    return items;
}

} // namespace

// The moment's slide, timer and the ink of every page touched by then, each page's ink given as
// `itemsOf` makes it.
template <typename Snapshot, typename ItemsOf>
Snapshot SessionReplayIndex::composeWith(double time, ItemsOf itemsOf) const
{
    Snapshot snapshot;
    snapshot.slideIndex = slideIndexAt(time);
    snapshot.timerRunning = timerRunningAt(time);
    for (const Track& track : tracks_) {
        const PageInk ink = inkAt(track.page, time);
        if (ink.touched())
            snapshot.drawings.insert(track.page, itemsOf(ink));
    }
    return snapshot;
}

SessionReplaySnapshot SessionReplayIndex::compose(double time) const
{
    return composeWith<SessionReplaySnapshot>(time, [](const PageInk& ink) { return ink.items(); });
}

SessionReplayDrawingSnapshot SessionReplayIndex::composeDrawings(double time) const
{
    return composeWith<SessionReplayDrawingSnapshot>(time, drawnItems);
}

SessionReplayDrawingSnapshot SessionReplayIndex::composeShownPage(double time) const
{
    SessionReplayDrawingSnapshot snapshot;
    snapshot.slideIndex = slideIndexAt(time);
    snapshot.timerRunning = timerRunningAt(time);
    const PageInk ink = inkAt(snapshot.slideIndex, time);
    if (ink.touched())
        snapshot.drawings.insert(snapshot.slideIndex, drawnItems(ink));
    return snapshot;
}
