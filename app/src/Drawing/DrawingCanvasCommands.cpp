#include "Drawing/DrawingCanvasCommands.h"

#include "Drawing/DrawingPolygonTool.h"
#include "Drawing/DrawingView.h"

#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>

DrawingCanvasCommands& DrawingCanvasCommands::shared()
{
    static DrawingCanvasCommands commands;
    return commands;
}

DrawingCanvasCommands::DrawingCanvasCommands()
{
    DrawingCanvasNotifications& hub = DrawingCanvasNotifications::shared();
    connect(&hub, &DrawingCanvasNotifications::drawingCanvasUndo, this, &DrawingCanvasCommands::undo);
    connect(&hub, &DrawingCanvasNotifications::drawingCanvasRedo, this, &DrawingCanvasCommands::redo);
    connect(&hub, &DrawingCanvasNotifications::drawingCanvasClearAll, this, &DrawingCanvasCommands::clearAll);
}

void DrawingCanvasCommands::registerCanvas(DrawingView* canvas)
{
    canvases_.append(canvas);
}

void DrawingCanvasCommands::unregisterCanvas(DrawingView* canvas)
{
    canvases_.removeIf([canvas](const QPointer<DrawingView>& entry) { return !entry || entry == canvas; });
}

QList<QList<DrawingView*>> DrawingCanvasCommands::inputGroups() const
{
    QList<QList<DrawingView*>> groups;
    for (const QPointer<DrawingView>& entry : canvases_) {
        DrawingView* canvas = entry.data();
        if (!canvas || !canvas->acceptsEditingInput())
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const QList<DrawingView*>& g) { return g.first()->pagesStore() == canvas->pagesStore(); });
        if (group == groups.end())
            groups.append({ canvas });
        else
            group->append(canvas);
    }
    return groups;
}

void DrawingCanvasCommands::undo()
{
    for (const QList<DrawingView*>& group : inputGroups()) {
        bool droppedPolygon = false;
        for (DrawingView* canvas : group) {
            if (canvas->polygonTool().isOpen()) {
                canvas->undo();
                droppedPolygon = true;
            }
        }
        if (!droppedPolygon)
            group.first()->undo();
    }
}

void DrawingCanvasCommands::redo()
{
    for (const QList<DrawingView*>& group : inputGroups())
        group.first()->redo();
}

void DrawingCanvasCommands::clearAll()
{
    // Clearing is idempotent; every canvas also drops its own unfinished work.
    for (const QList<DrawingView*>& group : inputGroups()) {
        for (DrawingView* canvas : group)
            canvas->clearAll();
    }
}

void DrawingCanvasCommands::commitStrokesInProgress()
{
    for (const QList<DrawingView*>& group : inputGroups()) {
        for (DrawingView* canvas : group)
            canvas->commitStrokeInProgress();
    }
}
