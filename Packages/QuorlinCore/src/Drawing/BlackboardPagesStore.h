#pragma once

#include <QuorlinCore/Drawing/BlackboardPageState.h>

#include <QObject>
#include <QPointF>

#include <optional>

// The one shared copy of the ink of every lecture page (slides and board pages alike), plus the
// drafts the input canvas is still drawing so that every other view can show them live. Items are
// slide-normalized. There is always at least one page; indices are 0-based.
//
// Every operation that changes something sends willChange() once before it changes anything,
// then one xChanged() for each property it assigned (also when the value stayed the same).
// Main thread only.
class BlackboardPagesStore : public QObject {
    Q_OBJECT

public:
    explicit BlackboardPagesStore(QObject* parent = nullptr);

    const QList<BlackboardPageState>& pages() const { return pages_; }
    // The item the input canvas is drawing or dragging right now.
    const std::optional<DrawnItem>& liveItem() const { return liveItem_; }
    // The vertices placed so far of a polygon in progress, and the pointer trailing it.
    const QList<QPointF>& livePolygonPoints() const { return livePolygonPoints_; }
    std::optional<QPointF> livePolygonHoverPoint() const { return livePolygonHoverPoint_; }

    int pageCount() const { return int(pages_.size()); }
    // The page at `index`, or an empty page for an index outside the store. Never creates pages.
    BlackboardPageState snapshot(int index) const;

    // Appends empty pages until `index` exists (nothing for a negative or existing index).
    void ensurePageExists(int index);
    // Stores `state` at `index`, appending empty pages before it as needed (negative: nothing).
    void replacePage(int index, const BlackboardPageState& state);
    void clearPage(int index);
    // Removes a page (later pages move down) and clears the live drafts; never removes the last
    // remaining page.
    void removePage(int index);
    // Back to one empty page and no drafts (a new slide deck).
    void resetAllPages();

    void setLiveItem(const std::optional<DrawnItem>& item);
    void setLivePolygon(const QList<QPointF>& points, std::optional<QPointF> hoverPoint);
    // Ends every draft; announces even when there were none.
    void clearLiveDrafts();
    // Tells observers to redraw without changing anything.
    void announceVisualChange();
    // While the change being announced touches only the live drafts (setLiveItem, setLivePolygon,
    // clearLiveDrafts): a view then repaints where the drafts were and are, after the change,
    // instead of everything it shows.
    bool isChangingOnlyDrafts() const { return changingOnlyDrafts_; }

signals:
    void willChange();
    void pagesChanged();
    void liveItemChanged();
    void livePolygonPointsChanged();
    void livePolygonHoverPointChanged();

private:
    void assignDrafts(std::optional<DrawnItem> item, QList<QPointF> points, std::optional<QPointF> hover);
    void emitDraftsChanged();
    void announceDraftChange();

    QList<BlackboardPageState> pages_;
    std::optional<DrawnItem> liveItem_;
    QList<QPointF> livePolygonPoints_;
    std::optional<QPointF> livePolygonHoverPoint_;
    bool changingOnlyDrafts_ = false;
};
