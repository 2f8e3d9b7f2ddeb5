#include "Drawing/DrawingPageModel.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>

DrawingPageModel::DrawingPageModel(BlackboardPagesStore* store)
    : store_(store)
{
}

const DrawnItem* DrawingPageModel::item(const QUuid& id) const
{
    for (const DrawnItem& candidate : page_.items) {
        if (candidate.id() == id)
            return &candidate;
    }
    return nullptr;
}

void DrawingPageModel::load(int index)
{
    pageIndex_ = index;
    if (!store_) {
        page_ = {};
        return;
    }
    store_->ensurePageExists(index);
    page_ = store_->snapshot(index);
}

void DrawingPageModel::reload()
{
    page_ = store_ ? store_->snapshot(pageIndex_) : BlackboardPageState {};
}

bool DrawingPageModel::edit(const std::function<bool(BlackboardPageState&)>& change)
{
    if (!store_)
        return false;
    BlackboardPageState state = store_->snapshot(pageIndex_);
    if (!change(state)) {
        page_ = state;
        return false;
    }
    page_ = state;
    store_->replacePage(pageIndex_, state);
    // The store's change signals may have reloaded the copy; it is the same state.
    page_ = state;
    if (written_)
        written_();
    return true;
}

void DrawingPageModel::append(const DrawnItem& item)
{
    edit([&](BlackboardPageState& state) {
        state.items.append(item);
        state.redoStack.clear();
        return true;
    });
}

bool DrawingPageModel::remove(const QSet<QUuid>& ids, bool emptiesRedo)
{
    if (ids.isEmpty())
        return false;
    return edit([&](BlackboardPageState& state) {
        const qsizetype removed = state.items.removeIf([&](const DrawnItem& item) { return ids.contains(item.id()); });
        if (removed == 0)
            return false;
        if (emptiesRedo)
            state.redoStack.clear();
        return true;
    });
}

void DrawingPageModel::writeItem(const QUuid& id)
{
    const DrawnItem* working = item(id);
    if (!working)
        return;
    const DrawnItem changed = *working;
    edit([&](BlackboardPageState& state) {
        for (DrawnItem& stored : state.items) {
            if (stored.id() == id) {
                stored = changed;
                return true;
            }
        }
        return false;
    });
}

void DrawingPageModel::setWorkingShape(const QUuid& id, const DrawShape& shape)
{
    for (DrawnItem& candidate : page_.items) {
        if (candidate.id() == id) {
            candidate.setShape(shape);
            return;
        }
    }
}

std::optional<DrawnItem> DrawingPageModel::undo()
{
    std::optional<DrawnItem> undone;
    edit([&](BlackboardPageState& state) {
        if (state.items.isEmpty())
            return false;
        undone = state.items.takeLast();
        state.redoStack.append(*undone);
        return true;
    });
    return undone;
}

std::optional<DrawnItem> DrawingPageModel::redo(double now)
{
    std::optional<DrawnItem> redone;
    edit([&](BlackboardPageState& state) {
        if (state.redoStack.isEmpty())
            return false;
        DrawnItem item = state.redoStack.takeLast();
        if (item.lifetime())
            item = item.withRefreshedCreatedAt(now);
        state.items.append(item);
        redone = item;
        return true;
    });
    return redone;
}

void DrawingPageModel::clear()
{
    edit([](BlackboardPageState& state) {
        state = {};
        return true;
    });
}
