#include "Overlay/OverlayView.h"

#include "Overlay/OverlayPainter.h"
#include "Overlay/OverlaySettingsProviding.h"
#include "Time/MediaClock.h"
#include "ViewKit/BandedPainting.h"
#include "ViewKit/RepaintPacer.h"

#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// Antialiasing reaches into the next pixel; pens reach half their width beyond the shape.
constexpr qreal slack = 2;

QRectF around(const QPointF& centre, qreal radius)
{
    return QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
}

QRegion disc(const QPointF& centre, qreal radius)
{
    return QRegion(around(centre, radius).toAlignedRect(), QRegion::Ellipse);
}

// The spotlight's rim and the rounding of its picture's place reach this far on either side of
// its circle; farther in, its opening is clear, farther out, dimmed.
constexpr qreal openingEdge = 2 + slack;

// Rows of pixels whose change is worked out together when the spotlight's opening moves: each
// strip adds at most two rectangles (one either side of the middle both openings keep clear) to
// what is repainted. Finer strips repaint fewer pixels in more rectangles, each a painting pass
// and a request of its own; at this height a frame's move repaints about half the pixels of the
// two openings' squares, in some thirty rectangles.
constexpr int openingStripRows = 16;

// A run of pixel columns, [first, last).
struct Columns {
    int first = 0;
    int last = 0;
    bool isEmpty() const { return last <= first; }
};

// The columns of the pixels in rows [top, bottom) that some point within `reach` of `centre`
// touches.
Columns touchedColumns(const QPointF& centre, qreal reach, int top, int bottom)
{
    const qreal dy = centre.y() < top ? top - centre.y() : centre.y() > bottom ? centre.y() - bottom : 0;
    if (reach <= 0 || dy >= reach)
        return {};
    const qreal half = std::sqrt(reach * reach - dy * dy);
    return { int(std::floor(centre.x() - half)), int(std::ceil(centre.x() + half)) };
}

// The columns of the pixels in rows [top, bottom) that lie wholly within `reach` of `centre`.
Columns coveredColumns(const QPointF& centre, qreal reach, int top, int bottom)
{
    const qreal dy = std::max(std::abs(top - centre.y()), std::abs(bottom - centre.y()));
    if (reach <= 0 || dy >= reach)
        return {};
    const qreal half = std::sqrt(reach * reach - dy * dy);
    return { int(std::ceil(centre.x() - half)), int(std::floor(centre.x() + half)) };
}
} // namespace

QRegion OverlayView::openingChange(const std::optional<Opening>& from, const std::optional<Opening>& to)
{
    // A pixel keeps its look where both openings leave it dimmed (beyond the reach of both) or
    // both keep it clear (wholly inside both, away from their rims); everything else may change.
    std::vector<Opening> shown;
    for (const std::optional<Opening>& opening : { from, to }) {
        if (opening)
            shown.push_back(*opening);
    }
    if (shown.empty())
        return {};
    qreal topmost = shown.front().centre.y();
    qreal lowest = topmost;
    qreal reach = 0;
    for (const Opening& opening : shown) {
        reach = std::max(reach, opening.radius + openingEdge);
        topmost = std::min(topmost, opening.centre.y());
        lowest = std::max(lowest, opening.centre.y());
    }
    const int first = int(std::floor(topmost - reach));
    const int end = int(std::ceil(lowest + reach));
    QRegion change;
    for (int top = first; top < end; top += openingStripRows) {
        const int bottom = std::min(top + openingStripRows, end);
        // The columns any opening reaches, as one or two runs.
        Columns runs[2];
        int count = 0;
        for (const Opening& opening : shown) {
            const Columns touched = touchedColumns(opening.centre, opening.radius + openingEdge, top, bottom);
            if (touched.isEmpty())
                continue;
            if (count == 1 && touched.first <= runs[0].last && touched.last >= runs[0].first) {
                runs[0] = { std::min(runs[0].first, touched.first), std::max(runs[0].last, touched.last) };
                continue;
            }
            runs[count++] = touched;
        }
        // Less the columns both openings keep clear.
        Columns clear;
        if (shown.size() == 2) {
            const Columns a = coveredColumns(shown[0].centre, shown[0].radius - openingEdge, top, bottom);
            const Columns b = coveredColumns(shown[1].centre, shown[1].radius - openingEdge, top, bottom);
            clear = { std::max(a.first, b.first), std::min(a.last, b.last) };
        }
        for (int i = 0; i < count; ++i) {
            const Columns run = runs[i];
            const Columns pieces[2] = { { run.first, clear.isEmpty() ? run.last : std::min(run.last, clear.first) },
                { clear.isEmpty() ? run.last : std::max(run.first, clear.last), run.last } };
            for (const Columns& piece : pieces) {
                if (!piece.isEmpty())
                    change += QRect(piece.first, top, piece.last - piece.first, bottom - top);
            }
        }
    }
    return change;
}

OverlayView::OverlayView(OverlaySettingsProviding* settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_pacer(new RepaintPacer(this))
{
    Q_ASSERT(settings);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // With compositing a paced repaint is painted and shown in the turn that sends it (see
    // setCompositing for the other case).
    m_pacer->setPaintsAtOnce(m_compositing);
}

OverlayView::~OverlayView() = default;

void OverlayView::updateCursor(const QPointF& position, bool onScreen)
{
    const bool changed = position != m_cursorPosition || onScreen != m_cursorOnScreen;
    m_cursorPosition = position;
    m_cursorOnScreen = onScreen;
    if (!changed)
        return;
    if (m_settings->laserPointerEnabled() && onScreen)
        appendLaserTrailPoint(position);
    if (m_spotlightActive || m_settings->cursorHaloEnabled() || m_settings->laserPointerEnabled())
        redrawChangedPart();
}

void OverlayView::appendLaserTrailPoint(const QPointF& position)
{
    const double now = MediaClock::now();
    if (!m_laserTrail.isEmpty()) {
        const LaserTrailPoint& last = m_laserTrail.constLast();
        if (QLineF(last.position, position).length() < 2.0 && now - last.startTime < 0.025)
            return;
    }
    m_laserTrail.append(LaserTrailPoint { position, now });
    while (m_laserTrail.size() > maximumTrailPoints)
        m_laserTrail.removeFirst();
    ensureAnimationLoop();
}

void OverlayView::addClick(const QPointF& position, bool isLeft)
{
    if (!m_settings->clickEffectsEnabled())
        return;
    m_clicks.append(ClickEffect { position, MediaClock::now(), isLeft });
    ensureAnimationLoop();
    redrawChangedPart();
}

void OverlayView::displayKeyPress(const HotkeyKeyPress& press)
{
    if (!m_settings->keyDisplayEnabled())
        return;
    if (m_settings->keyDisplayOnlyModifiers() && !press.hasModifier)
        return;
    m_keyEntries.append(KeyPressEntry { press.keys.join(QLatin1Char('+')), MediaClock::now(), press.hasModifier });
    while (m_keyEntries.size() > maximumKeyEntries)
        m_keyEntries.removeFirst();
    ensureAnimationLoop();
    redrawChangedPart();
}

void OverlayView::clearVisuals()
{
    m_cursorPosition = QPointF(0, 0);
    m_cursorOnScreen = false;
    m_spotlightActive = false;
    m_clicks.clear();
    m_keyEntries.clear();
    m_laserTrail.clear();
    stopAnimationLoop();
    requestRedraw();
}

void OverlayView::requestRedraw()
{
    m_lastPaintedBounds = effectBounds();
    m_lastOpening = currentOpening();
    m_lastGround = currentGround();
    ++m_redrawRequests;
    markForRepaint(rect());
    emit redrawRequested();
}

void OverlayView::redrawChangedPart()
{
    const Ground ground = currentGround();
    if (ground != m_lastGround) {
        requestRedraw();
        return;
    }
    // One rectangle around the old and the new drawing of the effects (they lie close together):
    // the paint is then clipped to a rectangle, which keeps the painter on its fast paths.
    const QRect bounds = effectBounds();
    QRegion changed = m_lastPaintedBounds.united(bounds);
    m_lastPaintedBounds = bounds;
    // The spotlight's opening: only the pixels that may look different with the opening moved,
    // the band its rim swept and its old and new rims (openingChange), not the middle both
    // openings keep clear nor the dimming beyond both.
    const std::optional<Opening> opening = currentOpening();
    const std::optional<Opening> lastOpening = std::exchange(m_lastOpening, opening);
    if (opening != lastOpening)
        changed += openingChange(lastOpening, opening);
    // The halo moves in its own window: nothing here changed.
    if (changed.isEmpty() && m_haloElsewhere)
        return;
    ++m_redrawRequests;
    markForRepaint(changed);
    emit redrawRequested();
}

void OverlayView::markForRepaint(const QRegion& region)
{
    refreshPresenting();
    const QRegion inside = region.intersected(rect());
    if (inside.isEmpty())
        return;
    m_pendingRepaint += inside;
    m_pacer->request(inside);
}

void OverlayView::presentThrough(std::unique_ptr<WindowSurface> surface)
{
    m_surface = std::move(surface);
    if (m_surface) {
        // Every put is painted whole with the latest state (presentPending): the picture put last
        // is drawn into again at once. A word from the server at each frame that a picture came
        // back would wake Qt's reader thread and this one a second time each frame.
        m_surface->setDrawsWhileServerReads(true);
        m_surface->onBufferFree = [this] {
            if (std::exchange(m_presentWaits, false))
                presentPending();
        };
    }
    m_surfacePictures.clear();
    refreshPresenting();
}

void OverlayView::refreshPresenting()
{
    // Only the spotlight's dimming under a compositing manager: it repaints at every move of the
    // pointer. Without a compositor the window's shape changes with each paint, which goes with
    // Qt's requests for the window.
    const bool own = m_surface && m_surface->isAvailable() && m_compositing && currentGround().dimmed;
    if (own == m_presenting)
        return;
    m_presenting = own;
    m_surfacePictures.clear();
    m_presentWaits = false;
    m_pacer->setSender(
        own ? std::function<void(const QRegion&)>([this](const QRegion&) { presentPending(); }) : nullptr);
    if (onPresentingChanged)
        onPresentingChanged(own);
    // Qt's picture of the window is old, as are the surface's pictures: whichever paints now
    // paints everything.
    const QRegion whole(rect());
    m_pendingRepaint += whole;
    m_pacer->request(whole);
}

void OverlayView::presentPending()
{
    if (!m_presenting)
        return;
    if (!m_surface->isAvailable()) {
        // No shared memory to be had: Qt paints from now on (not from within the surface's call).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_surface && !m_surface->isAvailable()) {
                    m_surface.reset();
                    refreshPresenting();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_pendingRepaint.isEmpty() || !isVisible())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage* picture = m_surface->beginFrame(QSizeF(size()), ratio);
    if (!picture) {
        // Both pictures are still with the server: the one that comes back shows the latest state.
        m_presentWaits = true;
        return;
    }
    m_presentWaits = false;
    const QRegion changed = std::exchange(m_pendingRepaint, QRegion());
    const QRegion region = (changed | m_surfacePictures.takeStale(*picture, rect())) & rect();
    // Only the parts painted now are put, so a picture's older pixels never reach the window: at a
    // whole number of device pixels per point every pixel put is painted whole, and what changed
    // while the other picture was out need not be painted again. At a fractional ratio the parts'
    // edges cut through device pixels that keep some of what the picture held, which must then be
    // what the window shows.
    if (ratio != std::floor(ratio))
        m_surfacePictures.changedOnlyIn(*picture, changed);
    {
        QPainter painter(picture);
        paintDimmed(painter, region);
    }
    // Only the parts painted: the spotlight's change lies in strips either side of the middle both
    // openings keep clear, and the compositing manager blends again every pixel put.
    QRegion pixels;
    for (const QRect& part : region)
        pixels += QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio).toAlignedRect();
    m_surface->present(pixels & picture->rect());
}

namespace {
// Half the width of the halo's ring without compositing.
constexpr qreal haloRingWidth = 3;
} // namespace

OverlayView::Ground OverlayView::currentGround() const
{
    // The spotlight dims the whole view: over the desktop with compositing, else over the picture
    // of the screen it was given.
    if (!(m_spotlightActive && m_cursorOnScreen && (m_compositing || !m_underlay.isNull())))
        return {};
    return Ground { true, m_settings->dimOpacity() };
}

std::optional<OverlayView::Opening> OverlayView::currentOpening() const
{
    // Without compositing the window's shape leaves the circle out, so where it was must be
    // painted again with the dimmed picture before the shape shows it: the opening counts without
    // a picture too.
    if (!m_cursorOnScreen || !m_spotlightActive)
        return std::nullopt;
    return Opening { QPointF(m_cursorPosition.x(), height() - m_cursorPosition.y()), m_settings->spotlightRadius() };
}

QRect OverlayView::paintedBounds() const
{
    QRect bounds = effectBounds();
    if (const std::optional<Opening> opening = currentOpening())
        bounds |= around(opening->centre, opening->radius + openingEdge).toAlignedRect().intersected(rect());
    return bounds;
}

QRect OverlayView::effectBounds() const
{
    const double now = MediaClock::now();
    const auto device = [this](const QPointF& viewPoint) { return QPointF(viewPoint.x(), height() - viewPoint.y()); };
    QRectF bounds;
    if (m_cursorOnScreen) {
        const QPointF cursor = device(m_cursorPosition);
        // The halo: a disc, or without compositing a ring around it.
        if (m_settings->cursorHaloEnabled() && !m_spotlightActive && !m_haloElsewhere)
            bounds |= haloBounds(*m_settings, cursor, m_compositing);
        if (m_settings->laserPointerEnabled()) {
            bounds |= around(cursor, 31 + slack); // the head's glow
            for (const LaserTrailPoint& point : m_laserTrail) {
                if (now - point.startTime <= laserTrailDuration)
                    bounds |= around(device(point.position), 8 + slack);
            }
        }
    }
    for (const ClickEffect& click : m_clicks) {
        // A ring at its largest (radius 74, pen 4), a paw at its largest with its shadow.
        const bool paw = m_settings->clickEffectStyle() == ClickEffectStyle::pobblePaw;
        bounds |= around(device(click.position), (paw ? 40 : 76) + slack);
    }
    const QList<OverlayPainter::Capsule> row
        = OverlayPainter::layoutKeyPresses(m_keyEntries, m_settings->keyDisplayPosition(), QSizeF(size()), now);
    for (const OverlayPainter::Capsule& capsule : row) {
        const QRectF& r = capsule.rect;
        bounds |= QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height())
                      .adjusted(-slack, -slack, slack, slack);
    }
    return bounds.toAlignedRect().intersected(rect());
}

bool OverlayView::isAnimating() const
{
    return m_animationTimer != nullptr;
}

void OverlayView::ensureAnimationLoop()
{
    if (m_animationTimer)
        return;
    // Owned by the view: it stops ticking when the view goes.
    m_animationTimer = new QTimer(this);
    m_animationTimer->setTimerType(Qt::PreciseTimer);
    m_animationTimer->setInterval(static_cast<int>(std::lround(animationFrameInterval * 1000)));
    connect(m_animationTimer, &QTimer::timeout, this, &OverlayView::tickAnimations);
    m_animationTimer->start();
}

void OverlayView::stopAnimationLoop()
{
    if (!m_animationTimer)
        return;
    m_animationTimer->stop();
    m_animationTimer->deleteLater();
    m_animationTimer = nullptr;
}

void OverlayView::tickAnimations()
{
    const double now = MediaClock::now();
    const bool hadItems = !m_clicks.isEmpty() || !m_keyEntries.isEmpty() || !m_laserTrail.isEmpty();
    m_clicks.removeIf(
        [&](const ClickEffect& click) { return now - click.startTime > m_settings->clickEffectDuration(); });
    m_keyEntries.removeIf([&](const KeyPressEntry& entry) { return now - entry.startTime > keyDisplayDuration; });
    m_laserTrail.removeIf([&](const LaserTrailPoint& point) { return now - point.startTime > laserTrailDuration; });
    if (m_clicks.isEmpty() && m_keyEntries.isEmpty() && m_laserTrail.isEmpty()) {
        if (hadItems)
            redrawChangedPart();
        stopAnimationLoop();
        return;
    }
    redrawChangedPart();
}

void OverlayView::setCompositing(bool compositing)
{
    if (m_compositing == compositing)
        return;
    m_compositing = compositing;
    // Without compositing the window's shape follows what is drawn at once; a paced paint would
    // show the new shape over the old picture for a frame.
    m_pacer->setEnabled(compositing);
    // Without compositing the window takes its new shape once the repaint was asked for
    // (redrawRequested), and the paint must come after it: it waits for the update turn.
    m_pacer->setPaintsAtOnce(compositing);
    requestRedraw();
}

void OverlayView::setUnderlay(const QPixmap& picture, bool redraw)
{
    m_underlay = picture;
    if (redraw)
        requestRedraw();
}

QRegion OverlayView::contentRegion() const
{
    const double now = MediaClock::now();
    const auto device = [this](const QPointF& viewPoint) { return QPointF(viewPoint.x(), height() - viewPoint.y()); };
    const auto shape = [](const QPainterPath& path) { return QRegion(path.toFillPolygon().toPolygon()); };

    QRegion region;
    const qreal duration = m_settings->clickEffectDuration();
    for (const ClickEffect& click : m_clicks) {
        const QPointF centre = device(click.position);
        if (m_settings->clickEffectStyle() == ClickEffectStyle::pobblePaw) {
            region += disc(centre, 34); // the paw at its largest, with its shadow
            continue;
        }
        const qreal p = duration > 0 ? std::clamp((now - click.startTime) / duration, 0.0, 1.0) : 1.0;
        const qreal radius = 14 + 60 * p;
        const qreal halfWidth = 2 * (1 - 0.5 * p) + 1;
        region += disc(centre, radius + halfWidth) - disc(centre, std::max<qreal>(0, radius - halfWidth));
        region += disc(centre, 7);
    }
    if (m_settings->laserPointerEnabled() && m_cursorOnScreen) {
        region += disc(device(m_cursorPosition), 16);
        if (m_laserTrail.size() >= 2) {
            QPainterPath trail(device(m_laserTrail.constFirst().position));
            for (const LaserTrailPoint& point : m_laserTrail)
                trail.lineTo(device(point.position));
            QPainterPathStroker stroker;
            stroker.setWidth(9);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            region += shape(stroker.createStroke(trail));
        }
    }
    if (m_cursorOnScreen && m_spotlightActive && !m_underlay.isNull()) {
        // The dimmed picture everywhere but inside the circle, where the live screen shows.
        const qreal radius = m_settings->spotlightRadius();
        region += QRegion(rect()) - disc(device(m_cursorPosition), std::max<qreal>(0, radius - 1));
    } else if (m_cursorOnScreen && m_settings->cursorHaloEnabled() && !m_spotlightActive && !m_haloElsewhere) {
        region += haloRingShape(*m_settings, device(m_cursorPosition));
    }
    const QList<OverlayPainter::Capsule> row
        = OverlayPainter::layoutKeyPresses(m_keyEntries, m_settings->keyDisplayPosition(), QSizeF(size()), now);
    for (const OverlayPainter::Capsule& capsule : row) {
        const QRectF& r = capsule.rect;
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height()), 10, 10);
        region += shape(rounded);
    }
    return region;
}

void OverlayView::paint(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OverlayPainter overlay(painter, *m_settings, QSizeF(size()), MediaClock::now());
    // Without compositing, translucent paint shows over the screen only where the spotlight's
    // picture of it lies beneath.
    bool blends = m_compositing;
    if (currentGround().dimmed) {
        if (!m_compositing) {
            painter.drawPixmap(rect(), m_underlay);
            blends = true;
        }
        overlay.drawSpotlight(m_cursorPosition);
    }
    paintEffects(painter, overlay, blends);
}

void OverlayView::paintUnderlay(QPainter& painter, const QRect& part) const
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The picture is the screen's, in its device pixels: where they are whole multiples of the
    // view's points the part is cut from it; else the whole picture is scaled to the view as
    // paint() draws it, clipped to the part.
    const qreal sx = qreal(m_underlay.width()) / std::max(1, width());
    const qreal sy = qreal(m_underlay.height()) / std::max(1, height());
    if (sx == std::floor(sx) && sy == std::floor(sy) && sx >= 1 && sy >= 1) {
        painter.drawPixmap(part, m_underlay,
            QRect(int(part.x() * sx), int(part.y() * sy), int(part.width() * sx), int(part.height() * sy)));
    } else {
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.drawPixmap(rect(), m_underlay);
        painter.restore();
    }
}

void OverlayView::paintEffects(QPainter& painter, OverlayPainter& overlay, bool blends) const
{
    if (m_settings->cursorHaloEnabled() && m_cursorOnScreen && !m_spotlightActive && !m_haloElsewhere)
        paintHalo(painter, *m_settings, QSizeF(size()), m_cursorPosition, m_compositing);
    if (m_settings->laserPointerEnabled() && m_cursorOnScreen)
        overlay.drawLaserPointer(m_cursorPosition, m_laserTrail);
    overlay.drawClicks(m_clicks);
    overlay.drawKeyPresses(m_keyEntries, blends);
}

bool OverlayView::drawsSomething() const
{
    return currentGround().dimmed || !paintedBounds().isEmpty();
}

bool OverlayView::showsOnlyTheHalo() const
{
    return showsHalo() && !m_settings->laserPointerEnabled() && m_clicks.isEmpty() && m_keyEntries.isEmpty()
        && m_laserTrail.isEmpty();
}

bool OverlayView::showsHalo() const
{
    return m_settings->cursorHaloEnabled() && m_cursorOnScreen && !m_spotlightActive;
}

bool OverlayView::setHaloShownElsewhere(bool elsewhere)
{
    if (m_haloElsewhere == elsewhere)
        return false;
    m_haloElsewhere = elsewhere;
    redrawChangedPart();
    return true;
}

void OverlayView::paintHalo(QPainter& painter, const OverlaySettingsProviding& settings, const QSizeF& viewSize,
    const QPointF& cursor, bool compositing)
{
    if (compositing) {
        OverlayPainter(painter, settings, viewSize, MediaClock::now()).drawCursorHalo(cursor);
        return;
    }
    // A solid ring: the only part of the halo that shows without blending.
    const QPointF centre(cursor.x(), viewSize.height() - cursor.y());
    painter.save();
    painter.setPen(QPen(settings.haloColor(), 2 * haloRingWidth - 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, settings.haloRadius(), settings.haloRadius());
    painter.restore();
}

QRect OverlayView::haloBounds(const OverlaySettingsProviding& settings, const QPointF& centre, bool compositing)
{
    return around(centre, settings.haloRadius() + (compositing ? 0 : haloRingWidth) + slack).toAlignedRect();
}

QRegion OverlayView::haloRingShape(const OverlaySettingsProviding& settings, const QPointF& centre)
{
    const qreal radius = settings.haloRadius();
    return disc(centre, radius + haloRingWidth) - disc(centre, std::max<qreal>(0, radius - haloRingWidth));
}

void OverlayView::paintDimmed(QPainter& painter, const QRegion& region) const
{
    // The spotlight's dimming covers every pixel: each is written once, rectangle by rectangle,
    // copied over what the window held (with compositing) or blended over the picture of the
    // screen (without), with no clip, no clearing first and no other effect painted where none
    // lies.
    painter.setRenderHint(QPainter::Antialiasing);
    OverlayPainter overlay(painter, *m_settings, QSizeF(size()), MediaClock::now());
    for (const QRect& part : region) {
        if (!m_compositing)
            paintUnderlay(painter, part);
        overlay.drawSpotlight(m_cursorPosition, part,
            m_compositing ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRegion effects = region & effectBounds();
    for (const QRect& part : effects) {
        BandedPainting::paintInBands(painter, QRegion(part), [&] {
            OverlayPainter over(painter, *m_settings, QSizeF(size()), MediaClock::now());
            paintEffects(painter, over, true);
        });
    }
}

void OverlayView::paintEvent(QPaintEvent* event)
{
    m_pendingRepaint = QRegion();
    QPainter painter(this);
    const QRegion& region = event->region();
    QRegion effects = region;
    if (currentGround().dimmed) {
        paintDimmed(painter, region);
        return;
    }
    // Rectangle by rectangle: clipped to a rectangle, the painter stays on its fast paths, where a
    // ragged clip (the band around the spotlight's edge) sends every fill through the span
    // blenders and their worker threads.
    for (const QRect& part : effects) {
        BandedPainting::paintInBands(painter, QRegion(part), [&] {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(part, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            paint(painter);
        });
    }
}
