#include "Overlay/OverlayView.h"

#include "Overlay/OverlayPainter.h"
#include "Overlay/OverlaySettingsProviding.h"
#include "Time/MediaClock.h"
#include "ViewKit/BandedPainting.h"
#include "ViewKit/RepaintPacer.h"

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

// The whole pixels of the square inscribed in a circle: clear in an opening of that circle.
QRect insideCircle(const QPointF& centre, qreal radius)
{
    const qreal half = std::max<qreal>(0, radius) * M_SQRT1_2;
    const QPoint topLeft(int(std::ceil(centre.x() - half)), int(std::ceil(centre.y() - half)));
    const QPoint bottomRight(int(std::floor(centre.x() + half)), int(std::floor(centre.y() + half)));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}
} // namespace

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
    // The spotlight's opening: its old and its new square, a few rectangles, not one around both
    // (a long move would repaint, and have the server and the compositing manager redraw, all that
    // lies between), less the middle that is clear in both openings (a move within a frame is
    // short: the two openings share most of their clear middle, a square that takes two fifths of
    // the pixels away and adds a rectangle or three). A finer region (the band around the two
    // edges) costs more than it saves: each of its many rectangles is a painting pass, a request
    // and a redraw of its own.
    const std::optional<Opening> opening = currentOpening();
    const std::optional<Opening> lastOpening = std::exchange(m_lastOpening, opening);
    if (opening != lastOpening) {
        QRegion squares;
        for (const std::optional<Opening>& shown : { lastOpening, opening }) {
            if (shown)
                squares += around(shown->centre, shown->radius + openingEdge).toAlignedRect();
        }
        if (opening && lastOpening) {
            squares -= insideCircle(lastOpening->centre, lastOpening->radius - openingEdge)
                           .intersected(insideCircle(opening->centre, opening->radius - openingEdge));
        }
        changed += squares;
    }
    // The halo moves in its own window: nothing here changed.
    if (changed.isEmpty() && m_haloElsewhere)
        return;
    ++m_redrawRequests;
    markForRepaint(changed);
    emit redrawRequested();
}

void OverlayView::markForRepaint(const QRegion& region)
{
    const QRegion inside = region.intersected(rect());
    if (inside.isEmpty())
        return;
    m_pendingRepaint += inside;
    m_pacer->request(inside);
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
    if (m_spotlightActive && m_cursorOnScreen && (m_compositing || !m_underlay.isNull())) {
        if (!m_compositing) {
            painter.drawPixmap(rect(), m_underlay);
            blends = true;
        }
        overlay.drawSpotlight(m_cursorPosition);
    }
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
    return m_settings->cursorHaloEnabled() && m_cursorOnScreen && !m_spotlightActive
        && !m_settings->laserPointerEnabled() && m_clicks.isEmpty() && m_keyEntries.isEmpty() && m_laserTrail.isEmpty();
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

void OverlayView::paintEvent(QPaintEvent* event)
{
    m_pendingRepaint = QRegion();
    QPainter painter(this);
    // Rectangle by rectangle: clipped to a rectangle, the painter stays on its fast paths, where a
    // ragged clip (the band around the spotlight's edge) sends every fill through the span
    // blenders and their worker threads.
    for (const QRect& part : event->region()) {
        BandedPainting::paintInBands(painter, QRegion(part), [&] {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(part, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            paint(painter);
        });
    }
}
