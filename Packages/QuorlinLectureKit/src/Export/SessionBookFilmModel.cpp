#include "Export/SessionBookFilmModel.h"

#include "Replay/SessionReplayComposer.h"
#include "Sessions/SessionDeckParts.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

// A session on several decks has a page line of its own (SessionDeckParts): it fits one part's.
static_assert(SessionDeckParts::maximumParts * SessionDeckParts::pagesPerPart <= SessionBookFilmModel::pagesPerPart);

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

SessionBookFilmModel::SessionBookFilmModel(QList<std::shared_ptr<SessionVideoExportModelProviding>> models)
{
    double offset = 0;
    for (std::shared_ptr<SessionVideoExportModelProviding>& model : models) {
        if (!model || parts_.size() >= maximumParts)
            continue;
        const qint64 base = qint64(parts_.size()) * pagesPerPart;
        // A fresh start: the page the part's lecture started on, no timer running (the part
        // before may have left it running).
        const QList<SessionTimedEvent> events = model->exportEvents();
        const qint64 startPage = std::clamp<qint64>(SessionReplayComposer::startPage(events), 0, pagesPerPart - 1);
        events_.append({ offset, SessionEvent::slideChanged(base + startPage) });
        events_.append({ offset, SessionEvent::timer(SessionEvent::Kind::timerReset) });
        for (SessionTimedEvent event : events) {
            event.elapsedSeconds += offset;
            if (SessionDeckParts::namesPage(event.event.kind))
                event.event.index = base + std::clamp<qint64>(event.event.index, 0, pagesPerPart - 1);
            events_.append(std::move(event));
        }
        parts_.append({ model, offset });
        offset += finiteOrZero(model->duration());
    }
    duration_ = offset;
}

QList<SessionBookFilmModel::AudioPlacement> SessionBookFilmModel::audioPlacements() const
{
    QList<AudioPlacement> placements;
    for (const Part& part : parts_) {
        const std::optional<QUrl> audio = part.model->exportAudioURL();
        if (!audio || !audio->isLocalFile() || !QFileInfo(audio->toLocalFile()).isFile())
            continue;
        placements.append({ audio->toLocalFile(), part.offset + finiteOrZero(part.model->audioStartOffset()) });
    }
    return placements;
}

bool SessionBookFilmModel::hasExportableEvents() const
{
    return std::any_of(parts_.cbegin(), parts_.cend(), [](const Part& part) { return part.model->hasExportableEvents(); });
}

std::optional<QUrl> SessionBookFilmModel::exportAudioURL() const
{
    if (!joinedAudio_)
        return std::nullopt;
    return QUrl::fromLocalFile(*joinedAudio_);
}

double SessionBookFilmModel::duration() const
{
    return duration_;
}

SessionReplayDrawingSnapshot SessionBookFilmModel::compose(double atTime) const
{
    return SessionReplayComposer::composeDrawings(events_, atTime);
}

std::optional<std::pair<qsizetype, int>> SessionBookFilmModel::locate(int forPage) const
{
    if (forPage < 0)
        return std::nullopt;
    const qsizetype part = qsizetype(forPage / pagesPerPart);
    if (part >= parts_.size())
        return std::nullopt;
    return std::pair { part, int(forPage % pagesPerPart) };
}

QRectF SessionBookFilmModel::slideContentRect(int forPage, const QRectF& in) const
{
    if (const auto place = locate(forPage))
        return parts_[place->first].model->slideContentRect(place->second, in);
    return parts_.isEmpty() ? in : parts_.first().model->slideContentRect(-1, in);
}

std::optional<QImage> SessionBookFilmModel::slideImage(int forPage, const QSizeF& targetSize)
{
    if (const auto place = locate(forPage))
        return parts_[place->first].model->slideImage(place->second, targetSize);
    return std::nullopt;
}

bool SessionBookFilmModel::isSlideImagePending(int forPage) const
{
    if (const auto place = locate(forPage))
        return parts_[place->first].model->isSlideImagePending(place->second);
    return false;
}
