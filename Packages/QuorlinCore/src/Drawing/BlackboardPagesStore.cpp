#include "Drawing/BlackboardPagesStore.h"

BlackboardPagesStore::BlackboardPagesStore(QObject* parent)
    : QObject(parent)
    , pages_ { BlackboardPageState {} }
{
}

BlackboardPageState BlackboardPagesStore::snapshot(int index) const
{
    if (index < 0 || index >= pages_.size())
        return {};
    return pages_.at(index);
}

void BlackboardPagesStore::ensurePageExists(int index)
{
    if (index < 0 || index < pages_.size())
        return;
    emit willChange();
    pages_.resize(index + 1);
    emit pagesChanged();
}

void BlackboardPagesStore::replacePage(int index, const BlackboardPageState& state)
{
    if (index < 0)
        return;
    emit willChange();
    if (index >= pages_.size())
        pages_.resize(index + 1);
    pages_[index] = state;
    emit pagesChanged();
}

void BlackboardPagesStore::clearPage(int index)
{
    replacePage(index, BlackboardPageState {});
}

void BlackboardPagesStore::removePage(int index)
{
    if (index < 0 || index >= pages_.size() || pages_.size() <= 1)
        return;
    emit willChange();
    pages_.removeAt(index);
    assignDrafts(std::nullopt, {}, std::nullopt);
    emit pagesChanged();
    emitDraftsChanged();
}

void BlackboardPagesStore::resetAllPages()
{
    emit willChange();
    pages_ = { BlackboardPageState {} };
    assignDrafts(std::nullopt, {}, std::nullopt);
    emit pagesChanged();
    emitDraftsChanged();
}

void BlackboardPagesStore::setLiveItem(const std::optional<DrawnItem>& item)
{
    announceDraftChange();
    liveItem_ = item;
    emit liveItemChanged();
}

void BlackboardPagesStore::setLivePolygon(const QList<QPointF>& points, std::optional<QPointF> hoverPoint)
{
    announceDraftChange();
    livePolygonPoints_ = points;
    livePolygonHoverPoint_ = hoverPoint;
    emit livePolygonPointsChanged();
    emit livePolygonHoverPointChanged();
}

void BlackboardPagesStore::clearLiveDrafts()
{
    announceDraftChange();
    assignDrafts(std::nullopt, {}, std::nullopt);
    emitDraftsChanged();
}

void BlackboardPagesStore::announceDraftChange()
{
    changingOnlyDrafts_ = true;
    emit willChange();
    changingOnlyDrafts_ = false;
}

void BlackboardPagesStore::announceVisualChange()
{
    emit willChange();
}

void BlackboardPagesStore::assignDrafts(
    std::optional<DrawnItem> item, QList<QPointF> points, std::optional<QPointF> hover)
{
    liveItem_ = std::move(item);
    livePolygonPoints_ = std::move(points);
    livePolygonHoverPoint_ = hover;
}

void BlackboardPagesStore::emitDraftsChanged()
{
    emit liveItemChanged();
    emit livePolygonPointsChanged();
    emit livePolygonHoverPointChanged();
}
