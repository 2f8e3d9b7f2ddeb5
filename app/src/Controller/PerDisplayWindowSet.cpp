#include "Controller/PerDisplayWindowSet.h"

#include "Drawing/DrawingWindow.h"

#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>

#include <QScreen>
#include <QSet>
#include <QWidget>

namespace {
// Closed windows go once the event loop comes back (a rebuild may run inside one of their
// handlers), or at once when the set itself goes.
void dispose(QWidget* window, bool now)
{
    if (!window)
        return;
    if (now)
        delete window;
    else
        window->deleteLater();
}
} // namespace

PerDisplayWindowSet::PerDisplayWindowSet(Factories factories, QObject* parent)
    : QObject(parent)
    , factories_(std::move(factories))
{
}

PerDisplayWindowSet::~PerDisplayWindowSet()
{
    closeAll(true);
}

void PerDisplayWindowSet::clear()
{
    closeAll(false);
}

void PerDisplayWindowSet::closeAll(bool deleteNow)
{
    // The lists are empty before anything closes, so a close handler sees no per-display window.
    const auto overlays = std::exchange(overlayWindows_, {});
    const auto drawings = std::exchange(drawingWindows_, {});
    const auto zooms = std::exchange(zoomWindows_, {});
    const auto backdrops = std::exchange(lectureBackdrops_, {});
    for (OverlayWindow* window : overlays) {
        window->close();
        dispose(window, deleteNow);
    }
    for (DrawingWindow* window : drawings) {
        window->close();
        dispose(window, deleteNow);
    }
    for (ZoomWindow* window : zooms) {
        window->prepareForClose();
        window->close();
        dispose(window, deleteNow);
    }
    for (QWidget* window : backdrops) {
        window->hide();
        window->close();
        dispose(window, deleteNow);
    }
}

void PerDisplayWindowSet::rebuild(const QList<QScreen*>& screens)
{
    clear();
    for (QScreen* screen : screens) {
        if (factories_.overlay)
            overlayWindows_.append(factories_.overlay(screen));
    }
    for (QScreen* screen : screens) {
        if (factories_.drawing)
            drawingWindows_.append(factories_.drawing(screen));
    }
    for (QScreen* screen : screens) {
        if (factories_.zoom)
            zoomWindows_.append(factories_.zoom(screen));
    }
    for (QScreen* screen : screens) {
        if (factories_.backdrop)
            lectureBackdrops_.append(factories_.backdrop(screen));
    }
    overlayWindows_.removeAll(nullptr);
    drawingWindows_.removeAll(nullptr);
    zoomWindows_.removeAll(nullptr);
    lectureBackdrops_.removeAll(nullptr);
    // Each canvas carries the halo of its display's overlay while the pointer draws on it.
    for (DrawingWindow* window : std::as_const(drawingWindows_))
        window->setHaloPartner(overlayWindow(displayIDOf(window)));
    // Each loupe carries the halo of its display's overlay while it shows around the pointer.
    for (ZoomWindow* window : std::as_const(zoomWindows_))
        window->setHaloPartner(overlayWindow(window->displayID()));
    for (OverlayWindow* window : std::as_const(overlayWindows_))
        WindowStacker::shared().orderFront(window);
}

quint32 PerDisplayWindowSet::displayIDOf(const DrawingWindow* window)
{
    return window ? DisplayIdentity::displayID(window->targetScreen()) : 0;
}

quint32 PerDisplayWindowSet::displayIDOf(const QWidget* window)
{
    if (const auto* backdrop = qobject_cast<const LectureBackdropWindow*>(window))
        return backdrop->displayID();
    return window ? DisplayIdentity::displayID(window->screen()) : 0;
}

void PerDisplayWindowSet::coverBackdrops(const QList<QScreen*>& screens)
{
    QSet<quint32> current;
    for (QScreen* screen : screens)
        current.insert(DisplayIdentity::displayID(screen));
    QSet<quint32> covered;
    for (QWidget* window : std::exchange(lectureBackdrops_, {})) {
        const quint32 id = displayIDOf(window);
        if (current.contains(id) && !covered.contains(id)) {
            covered.insert(id);
            lectureBackdrops_.append(window);
            continue;
        }
        window->hide();
        window->close();
        dispose(window, false);
    }
    if (!factories_.backdrop)
        return;
    for (QScreen* screen : screens) {
        const quint32 id = DisplayIdentity::displayID(screen);
        if (covered.contains(id))
            continue;
        covered.insert(id);
        if (QWidget* window = factories_.backdrop(screen))
            lectureBackdrops_.append(window);
    }
}

OverlayWindow* PerDisplayWindowSet::overlayWindow(quint32 displayID) const
{
    for (OverlayWindow* window : overlayWindows_) {
        if (window->displayID() == displayID)
            return window;
    }
    return nullptr;
}

DrawingWindow* PerDisplayWindowSet::drawingWindow(quint32 displayID) const
{
    for (DrawingWindow* window : drawingWindows_) {
        if (displayIDOf(window) == displayID)
            return window;
    }
    return nullptr;
}

ZoomWindow* PerDisplayWindowSet::zoomWindow(quint32 displayID) const
{
    for (ZoomWindow* window : zoomWindows_) {
        if (window->displayID() == displayID)
            return window;
    }
    return nullptr;
}

QWidget* PerDisplayWindowSet::lectureBackdrop(quint32 displayID) const
{
    for (QWidget* window : lectureBackdrops_) {
        if (displayIDOf(window) == displayID)
            return window;
    }
    return nullptr;
}

int PerDisplayWindowSet::windowCount() const
{
    return int(overlayWindows_.size() + drawingWindows_.size() + zoomWindows_.size() + lectureBackdrops_.size());
}
