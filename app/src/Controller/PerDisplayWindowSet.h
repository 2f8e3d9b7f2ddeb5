#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class DrawingWindow;
class OverlayWindow;
class QScreen;
class QWidget;
class ZoomWindow;

// The windows the live tools keep on every display: a pointer overlay, a drawing window, a
// magnifier and a lecture backdrop. Each family is one list, built from the screen list in its
// order; users find a display's window by the display identifier, never by its index.
//
// rebuild() throws every window away and builds a fresh set for the given screens: the pointer
// overlays come to the front at once, the other families stay hidden until the mode is applied.
// A family without a factory keeps an empty list (the backdrop windows until their subsystem
// provides them). GUI thread only.
class PerDisplayWindowSet : public QObject {
    Q_OBJECT
public:
    struct Factories {
        std::function<OverlayWindow*(QScreen*)> overlay;
        std::function<DrawingWindow*(QScreen*)> drawing;
        std::function<ZoomWindow*(QScreen*)> zoom;
        std::function<QWidget*(QScreen*)> backdrop;
    };

    explicit PerDisplayWindowSet(Factories factories, QObject* parent = nullptr);
    ~PerDisplayWindowSet() override;

    // Closes every window (overlays, drawing windows, magnifiers after preparing them for close,
    // backdrops after ordering them out), then builds each family for the screens in order and
    // orders the new overlays front.
    void rebuild(const QList<QScreen*>& screens);
    // Closes and forgets every window.
    void clear();
    // Keeps one backdrop per screen: closes the backdrops of displays that are gone and builds
    // one (hidden) for every screen without one, in screen order.
    void coverBackdrops(const QList<QScreen*>& screens);

    QList<OverlayWindow*> overlayWindows() const { return overlayWindows_; }
    QList<DrawingWindow*> drawingWindows() const { return drawingWindows_; }
    QList<ZoomWindow*> zoomWindows() const { return zoomWindows_; }
    QList<QWidget*> lectureBackdrops() const { return lectureBackdrops_; }

    // The window of a family that belongs to a display; nullptr when there is none.
    OverlayWindow* overlayWindow(quint32 displayID) const;
    DrawingWindow* drawingWindow(quint32 displayID) const;
    ZoomWindow* zoomWindow(quint32 displayID) const;
    QWidget* lectureBackdrop(quint32 displayID) const;

    // The display a drawing window was made for.
    static quint32 displayIDOf(const DrawingWindow* window);
    // The display a backdrop window shows on.
    static quint32 displayIDOf(const QWidget* window);
    // Every window of the four families, in family order.
    int windowCount() const;

private:
    void closeAll(bool deleteNow);

    Factories factories_;
    QList<OverlayWindow*> overlayWindows_;
    QList<DrawingWindow*> drawingWindows_;
    QList<ZoomWindow*> zoomWindows_;
    QList<QWidget*> lectureBackdrops_;
};
