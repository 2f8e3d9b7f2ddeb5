#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QList>
#include <QObject>
#include <QTimer>

class DrawingCanvasHost;

// The auto-fade loop of a canvas: while an item of the page (or the item being drawn) is fading,
// it ticks 30 times a second; on an input canvas it removes expired items from the page and the
// store and makes every display redraw the fading alpha, on a viewing canvas it only redraws. It
// stops itself when nothing fades, so an idle canvas does no periodic work. Time is the media
// clock.
class DrawingFadeLoop : public QObject {
    Q_OBJECT
public:
    static constexpr int frameIntervalMilliseconds = 1000 / 30;

    explicit DrawingFadeLoop(DrawingCanvasHost& host, QObject* parent = nullptr);

    bool isRunning() const { return timer_.isActive(); }
    // Starts the loop unless it runs.
    void ensureRunning();
    void stop();
    // Starts or stops the loop to match the loaded page and the item being drawn.
    void refreshForCurrentPage();
    // One step of the loop.
    void tick();

private:
    QList<DrawnItem> shownItems();
    bool somethingFades(double now);

    DrawingCanvasHost& host_;
    QTimer timer_;
};
