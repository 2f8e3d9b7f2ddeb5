#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QList>

// The ink of one page: its items in drawing order (later on top) and the items undo removed, most
// recent last. An empty page has both lists empty.
struct BlackboardPageState {
    QList<DrawnItem> items;
    QList<DrawnItem> redoStack;

    bool isEmpty() const { return items.isEmpty() && redoStack.isEmpty(); }
};
