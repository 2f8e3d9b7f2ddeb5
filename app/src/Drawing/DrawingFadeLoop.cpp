#include "Drawing/DrawingFadeLoop.h"

#include "Drawing/DrawingCanvasHost.h"
#include "Drawing/DrawingCanvasSettings.h"
#include "Drawing/DrawingPageModel.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QSet>

#include <algorithm>

namespace {

bool fadesAt(const DrawnItem& item, double now)
{
    return item.lifetime().has_value() && !item.isExpired(now);
}

} // namespace

DrawingFadeLoop::DrawingFadeLoop(DrawingCanvasHost& host, QObject* parent)
    : QObject(parent)
    , host_(host)
{
    timer_.setInterval(frameIntervalMilliseconds);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DrawingFadeLoop::tick);
}

void DrawingFadeLoop::ensureRunning()
{
    if (!timer_.isActive())
        timer_.start();
}

void DrawingFadeLoop::stop()
{
    timer_.stop();
}

QList<DrawnItem> DrawingFadeLoop::shownItems()
{
    // An input canvas shows its working copy; a viewing canvas the store's current page.
    if (host_.acceptsEditingInput())
        return host_.page().items();
    const BlackboardPagesStore* store = host_.page().store();
    return store ? store->snapshot(host_.settings().blackboardPageIndex()).items : QList<DrawnItem> {};
}

bool DrawingFadeLoop::somethingFades(double now)
{
    const QList<DrawnItem> items = shownItems();
    const std::optional<DrawnItem>& current = host_.currentItem();
    return std::any_of(items.begin(), items.end(), [now](const DrawnItem& item) { return fadesAt(item, now); })
        || (current && current->lifetime());
}

void DrawingFadeLoop::refreshForCurrentPage()
{
    if (somethingFades(MediaClock::now()))
        ensureRunning();
    else
        stop();
}

void DrawingFadeLoop::tick()
{
    const double now = MediaClock::now();
    bool removed = false;
    if (host_.acceptsEditingInput()) {
        QSet<QUuid> expired;
        for (const DrawnItem& item : host_.page().items()) {
            if (item.isExpired(now))
                expired.insert(item.id());
        }
        // Another canvas on the same page may have removed them already: then nothing is written.
        removed = host_.page().remove(expired, false);
    }

    const QList<DrawnItem> items = shownItems();
    if (std::any_of(items.begin(), items.end(), [now](const DrawnItem& item) { return fadesAt(item, now); })) {
        // Every canvas on every display redraws the fading alpha.
        if (host_.acceptsEditingInput()) {
            if (BlackboardPagesStore* store = host_.page().store())
                store->announceVisualChange();
        }
        host_.requestRedraw();
        return;
    }
    if (removed || !host_.acceptsEditingInput())
        host_.requestRedraw();
    const std::optional<DrawnItem>& current = host_.currentItem();
    if (!(current && current->lifetime()))
        stop();
}
