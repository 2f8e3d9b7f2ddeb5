#pragma once

#include <QuorlinCore/Drawing/BlackboardPageState.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>

#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

// The page a canvas works on: a working copy of one page of the shared pages store (its items and
// its redo list) and the edits that change it.
//
// Several canvases can edit the same page at once (in drawing mode every display's canvas takes
// input), so no edit writes the working copy over the store's page. Each edit is applied as a
// change (append, remove by id, replace by id, undo, redo, clear) to the store's page as it is at
// that moment, and the result becomes the working copy. Between edits the owner reloads the copy
// whenever the store's pages change, so ink committed by another canvas is never overwritten.
class DrawingPageModel {
public:
    explicit DrawingPageModel(BlackboardPagesStore* store);

    BlackboardPagesStore* store() const { return store_; }
    // The page the working copy belongs to and edits go to.
    int pageIndex() const { return pageIndex_; }
    void setPageIndex(int index) { pageIndex_ = index; }
    const QList<DrawnItem>& items() const { return page_.items; }
    const QList<DrawnItem>& redoStack() const { return page_.redoStack; }
    const DrawnItem* item(const QUuid& id) const;

    // Called after every edit the model wrote to the store.
    void setWrittenHandler(std::function<void()> handler) { written_ = std::move(handler); }

    // Makes the page exist in the store and takes its items and redo list as the working copy.
    void load(int index);
    // Takes the store's current state of the working page, dropping any unwritten change.
    void reload();

    // A new item on top; empties the redo list.
    void append(const DrawnItem& item);
    // Removes the items with these ids (those still in the store); returns whether any was removed.
    // Erasing empties the redo list; expiry (a fade that ran out) leaves it alone.
    bool remove(const QSet<QUuid>& ids, bool emptiesRedo);
    // Writes the working copy's item of that id over the store's item of that id.
    void writeItem(const QUuid& id);
    // Changes the shape of an item in the working copy only (a move or resize in progress).
    void setWorkingShape(const QUuid& id, const DrawShape& shape);
    // Moves the top item to the redo list; returns it.
    std::optional<DrawnItem> undo();
    // Moves the last undone item back on top. With `now`, an item that fades starts its lifetime
    // again at that time. Returns the item as it was put back.
    std::optional<DrawnItem> redo(double now);
    // Empties the page and its redo list.
    void clear();

private:
    // Applies `change` to the store's current page state, writes it back and takes it as the
    // working copy. `change` returns false when there is nothing to write.
    bool edit(const std::function<bool(BlackboardPageState&)>& change);

    QPointer<BlackboardPagesStore> store_;
    int pageIndex_ = 0;
    BlackboardPageState page_;
    std::function<void()> written_;
};
