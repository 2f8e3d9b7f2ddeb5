#pragma once

#include <QuorlinCore/Hotkeys/HotkeyKeyPress.h>
#include <QuorlinCore/Overlay/OverlayEffectItems.h>
#include <QuorlinPlatform/Windows/SurfacePictures.h>

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class OverlayPainter;
class OverlaySettingsProviding;
class QTimer;
class RepaintPacer;
class WindowSurface;

// The view of one display's pointer overlay: it keeps the pointer, the spotlight flag, the click
// effects, the key captions and the laser trail of its display, and paints them (OverlayPainter).
// Its coordinates are display coordinates with the origin at the bottom-left and y up. It reads
// its settings afresh for every event and every draw. A 1/30 s animation timer runs only while a
// click, a caption or a trail point is alive; pointer moves redraw by themselves when the spotlight,
// the halo or the laser follows the pointer. All times come from MediaClock.
//
// Such redraws repaint only the union of the old and the new places of what is drawn (the halo,
// the laser and its trail, the click effects, the captions, the spotlight's hole and its edge),
// and nothing when nothing is drawn: the window covers the whole display, and a full repaint per
// pointer move costs tens of times more. Repaints go out at most once per display frame
// (RepaintPacer).
//
// GUI thread only. The window (OverlayWindow) forwards to it; tests can drive it directly.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr double laserTrailDuration = 0.34;
    static constexpr double keyDisplayDuration = 1.8;
    static constexpr double keyFadeDuration = 0.35;
    static constexpr double animationFrameInterval = 1.0 / 30.0;
    static constexpr int maximumTrailPoints = 16;
    static constexpr int maximumKeyEntries = 4;

    // `settings` must outlive the view.
    explicit OverlayView(OverlaySettingsProviding* settings, QWidget* parent = nullptr);
    ~OverlayView() override;

    // The pointer in view coordinates and whether it is on this display. An unchanged pointer does
    // nothing; a changed one adds a laser trail point (laser on, pointer here) and redraws when the
    // spotlight, the halo or the laser is on.
    void updateCursor(const QPointF& position, bool onScreen);
    // A click effect at a view point (when click effects are on).
    void addClick(const QPointF& position, bool isLeft);
    // A key caption (when the key display is on, and, with "only modifiers", when the press has a
    // modifier); the fifth caption drops the oldest.
    void displayKeyPress(const HotkeyKeyPress& press);
    // Forgets the pointer, the spotlight and every effect; stops the timer; redraws.
    void clearVisuals();
    // Asks for a redraw of the whole view (after a settings change, or a spotlight change by the
    // window).
    void requestRedraw();

    const OverlaySettingsProviding* settings() const { return m_settings; }
    QPointF cursorPosition() const { return m_cursorPosition; }
    bool cursorOnScreen() const { return m_cursorOnScreen; }
    bool spotlightActive() const { return m_spotlightActive; }
    // Stores the flag only; the window asks for the redraw.
    void setSpotlightActive(bool active) { m_spotlightActive = active; }

    const QList<ClickEffect>& clicks() const { return m_clicks; }
    const QList<KeyPressEntry>& keyEntries() const { return m_keyEntries; }
    const QList<LaserTrailPoint>& laserTrail() const { return m_laserTrail; }

    // Whether the animation timer runs.
    bool isAnimating() const;
    // One frame of the animation timer: ages out clicks, captions and trail points; stops the
    // timer (after one last redraw) once nothing is left. Public so that tests step time.
    void tickAnimations();
    // How many redraws were asked for so far.
    int redrawRequestCount() const { return m_redrawRequests; }
    // The part of the view (widget coordinates, y down) that waits to be repainted: what moved or
    // changed since the last paint, old and new places alike. A paint empties it; so does taking
    // it (for painting by hand).
    QRegion takePendingRepaintRegion() { return std::exchange(m_pendingRepaint, QRegion()); }
    // Where the current state paints something that differs from the ground (transparent, or the
    // spotlight's dimming), in widget coordinates.
    QRect paintedBounds() const;

    // Without a compositing manager translucency cannot be shown and the window shows only
    // contentRegion(): the halo becomes a solid ring, and the spotlight dims a picture of the
    // screen (setUnderlay) everywhere but around the pointer, where the live screen shows.
    void setCompositing(bool compositing);
    bool compositing() const { return m_compositing; }
    // The screen under the window as the spotlight came on (used without compositing only).
    void setUnderlay(const QPixmap& picture, bool redraw = true);
    const QPixmap& underlay() const { return m_underlay; }
    // The shapes drawn now without compositing (click rings and paws, caption capsules, the laser
    // head and trail, the halo's ring, the dimmed screen around the spotlight), in widget
    // coordinates (y down).
    QRegion contentRegion() const;

    // Paints the overlay now (MediaClock) onto a device of the view's size.
    void paint(QPainter& painter) const;

    // Whether the view paints anything now (a halo shown elsewhere does not count).
    bool drawsSomething() const;
    // Whether the halo is all the view shows now: no spotlight, laser, click or caption.
    bool showsOnlyTheHalo() const;
    // Whether the view shows the halo around the pointer now, drawn by itself or elsewhere.
    bool showsHalo() const;
    // While set, the view leaves the halo out of what it paints and shows (contentRegion()):
    // another window (HaloWindow) shows it. A change repaints the halo's place; returns whether
    // it changed.
    bool setHaloShownElsewhere(bool elsewhere);
    bool haloShownElsewhere() const { return m_haloElsewhere; }
    // Paints the halo around `cursor` (view coordinates of a view of `viewSize`) as a view paints
    // it: its discs with compositing, else its solid ring.
    static void paintHalo(QPainter& painter, const OverlaySettingsProviding& settings, const QSizeF& viewSize,
        const QPointF& cursor, bool compositing);
    // Every pixel paintHalo() may touch around the pointer at `centre` (device coordinates, y down).
    static QRect haloBounds(const OverlaySettingsProviding& settings, const QPointF& centre, bool compositing);
    // The halo's ring without compositing, around `centre` (device coordinates, y down).
    static QRegion haloRingShape(const OverlaySettingsProviding& settings, const QPointF& centre);

    // Puts the view's pixels straight into its window through `surface` (made for the native
    // window the view fills, from its top-left corner) while the spotlight dims the display under
    // a compositing manager: a pointer move then paints what changed into the surface's picture
    // and puts it into the window, with no copy through Qt's backing store and no round trip to
    // the server before each paint. The window's owner stops Qt's own painting of the window while
    // presentsOwnPictures() holds (onPresentingChanged tells), and repaints what the server shows
    // anew (repaintPart). Null, or a surface that is not available: Qt paints.
    void presentThrough(std::unique_ptr<WindowSurface> surface);
    bool presentsOwnPictures() const { return m_presenting; }
    // Called when presentsOwnPictures() changed.
    std::function<void(bool ownPictures)> onPresentingChanged;
    // Repaints `region` (widget coordinates), whichever way the pixels go out.
    void repaintPart(const QRegion& region) { markForRepaint(region); }
    // Paints what waits to be repainted into the surface's next picture and puts it into the
    // window now (the pacer does so by itself); while the server still reads both pictures, it
    // waits for the one that comes back first.
    void presentPending();
    bool waitsForSurface() const { return m_presentWaits; }

signals:
    void redrawRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What fills the view outside paintedBounds(): nothing, or the spotlight's dimming.
    struct Ground {
        bool dimmed = false;
        qreal dimOpacity = 0;
        bool operator==(const Ground&) const = default;
    };
    Ground currentGround() const;
    // Repaints what changed since the last repaint only (the whole view when the ground changed):
    // the old and the new bounds of the effects, and where the spotlight's opening moved.
    void redrawChangedPart();
    // The spotlight's opening where it shows now: its centre (widget coordinates, y down) and
    // radius.
    struct Opening {
        QPointF centre;
        qreal radius = 0;
        bool operator==(const Opening&) const = default;
    };
    std::optional<Opening> currentOpening() const;
    // The pixels (widget coordinates) whose look may differ between the two openings, in strips
    // of a few rows, at most two rectangles a strip.
    static QRegion openingChange(const std::optional<Opening>& from, const std::optional<Opening>& to);
    // Everything drawn but the spotlight's opening (widget coordinates).
    QRect effectBounds() const;
    // The picture of the screen within `part`, copied over what the window held.
    void paintUnderlay(QPainter& painter, const QRect& part) const;
    // Everything painted over the ground: the halo, the laser, the clicks and the captions.
    void paintEffects(QPainter& painter, OverlayPainter& overlay, bool blends) const;
    void markForRepaint(const QRegion& region);
    // The spotlight's dimmed ground and the effects over it, in `region`, every pixel written.
    void paintDimmed(QPainter& painter, const QRegion& region) const;
    // Whether the pixels go out through the surface now, and what follows from a change.
    void refreshPresenting();
    void appendLaserTrailPoint(const QPointF& position);
    void ensureAnimationLoop();
    void stopAnimationLoop();

    OverlaySettingsProviding* m_settings;
    QPointF m_cursorPosition;
    bool m_cursorOnScreen = true;
    bool m_spotlightActive = false;
    QList<ClickEffect> m_clicks;
    QList<KeyPressEntry> m_keyEntries;
    QList<LaserTrailPoint> m_laserTrail;
    QTimer* m_animationTimer = nullptr;
    RepaintPacer* m_pacer;
    bool m_compositing = true;
    QPixmap m_underlay;
    int m_redrawRequests = 0;
    QRect m_lastPaintedBounds;
    std::optional<Opening> m_lastOpening;
    Ground m_lastGround;
    QRegion m_pendingRepaint;
    bool m_haloElsewhere = false;

    std::unique_ptr<WindowSurface> m_surface;
    SurfacePictures m_surfacePictures;
    bool m_presenting = false;
    bool m_presentWaits = false;
};
