#pragma once

#include <QuorlinCore/Drawing/DrawingTool.h>

#include <QList>
#include <QString>

// One tool button of the presenter's tool capsule and of the drawing tool palette: the tool, its
// symbol and its two labels. The eraser has no item.
struct PresentationToolItem {
    DrawingTool tool = DrawingTool::select;
    QString icon;
    QString koLabel;
    QString enLabel;

    DrawingTool id() const { return tool; }
    // The label in the interface language.
    QString displayName() const;
    // The letter of the tool's primary shortcut, empty when it has none.
    QString key() const;

    // The select tool.
    static const PresentationToolItem& mouse();
    // Pen to spotlight box, eleven items (the diamond before the polygon).
    static const QList<PresentationToolItem>& drawingItems();
    // mouse() followed by drawingItems().
    static const QList<PresentationToolItem>& items();
};
