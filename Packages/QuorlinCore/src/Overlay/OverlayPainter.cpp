#include "Overlay/OverlayPainter.h"

#include "Overlay/OverlaySettingsProviding.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
QColor overlayAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(std::clamp<qreal>(alpha, 0, 1)));
    return color;
}

QColor overlayRgb(qreal red, qreal green, qreal blue, qreal alpha = 1)
{
    return QColor::fromRgbF(
        static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), static_cast<float>(alpha));
}

QFont captionFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A disc with a soft glow around it (the glow stands for a blurred shadow of the disc's colour).
void fillGlowingDisc(QPainter& painter, const QPointF& centre, qreal radius, qreal blur, const QColor& color)
{
    QRadialGradient glow(centre, radius + blur);
    glow.setColorAt(0, color);
    glow.setColorAt(radius / (radius + blur), overlayAlpha(color, color.alphaF() * 0.6));
    glow.setColorAt(1, overlayAlpha(color, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius + blur, radius + blur);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

// The paw's five pads in its own coordinates (y up): the pad and four toes.
QList<QRectF> pawShapes()
{
    const auto toe = [](qreal x, qreal y, qreal diameter) {
        return QRectF(x - diameter / 2, y - diameter / 2, diameter, diameter);
    };
    return { QRectF(-11, -10, 22, 20), toe(-12, 8, 12.8), toe(-4, 13, 13.6), toe(5, 13, 13.6), toe(13, 8, 12.4) };
}
} // namespace

OverlayPainter::OverlayPainter(
    QPainter& painter, const OverlaySettingsProviding& settings, const QSizeF& viewSize, double now)
    : m_painter(painter)
    , m_settings(settings)
    , m_size(viewSize)
    , m_now(now)
{
}

QPointF OverlayPainter::toDevice(const QPointF& viewPoint) const
{
    return QPointF(viewPoint.x(), m_size.height() - viewPoint.y());
}

QRectF OverlayPainter::toDevice(const QRectF& viewRect) const
{
    return QRectF(
        viewRect.x(), m_size.height() - viewRect.y() - viewRect.height(), viewRect.width(), viewRect.height());
}

void OverlayPainter::drawSpotlight(const QPointF& cursor)
{
    drawSpotlight(cursor, QRect(QPoint(0, 0), m_size.toSize()), QPainter::CompositionMode_SourceOver);
}

void OverlayPainter::drawSpotlight(const QPointF& cursor, const QRect& part, QPainter::CompositionMode mode)
{
    const qreal radius = m_settings.spotlightRadius();
    const QColor dim = overlayAlpha(Qt::black, m_settings.dimOpacity());
    const QPointF centre = toDevice(cursor);
    // The dimmed display with the lit disc and its rim: the disc's square is one picture, the rest
    // plain rectangles of the dimming colour.
    const QRect square = spriteSquare(centre, radius + 2);
    const QImage& hole = sprite(Sprite::spotlight, square.size(), centre - square.topLeft(), radius, dim, 0,
        [&](QPainter& painter, const QPointF& at) {
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(square.size())), dim);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::transparent);
            painter.drawEllipse(at, radius, radius);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setPen(QPen(overlayAlpha(Qt::white, 0.15), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, radius, radius);
        });
    const QRect area = part.intersected(QRect(QPoint(0, 0), m_size.toSize()));
    if (area.isEmpty())
        return;
    const QPainter::CompositionMode previous = m_painter.compositionMode();
    m_painter.setCompositionMode(mode);
    // Around the square: up to four plain rectangles of the part.
    const QRect inside = area.intersected(square);
    if (inside.isEmpty()) {
        m_painter.fillRect(area, dim);
    } else {
        const QRect bands[] = { QRect(area.left(), area.top(), area.width(), inside.top() - area.top()),
            QRect(area.left(), inside.bottom() + 1, area.width(), area.bottom() - inside.bottom()),
            QRect(area.left(), inside.top(), inside.left() - area.left(), inside.height()),
            QRect(inside.right() + 1, inside.top(), area.right() - inside.right(), inside.height()) };
        for (const QRect& band : bands) {
            if (!band.isEmpty())
                m_painter.fillRect(band, dim);
        }
        // The square's part of the picture. A picture of whole device pixels per point is cut to
        // the part; at a fractional ratio the part's edges fall between device pixels, and the whole
        // picture is drawn clipped to the part instead.
        const qreal ratio = hole.devicePixelRatio();
        if (ratio == std::floor(ratio)) {
            const QRect source = inside.translated(-square.topLeft());
            m_painter.drawImage(
                inside.topLeft(), hole, QRect(source.topLeft() * int(ratio), source.size() * int(ratio)));
        } else {
            m_painter.save();
            m_painter.setClipRect(inside, Qt::IntersectClip);
            m_painter.drawImage(square.topLeft(), hole);
            m_painter.restore();
        }
    }
    m_painter.setCompositionMode(previous);
}

void OverlayPainter::drawCursorHalo(const QPointF& cursor)
{
    const qreal radius = m_settings.haloRadius();
    const QColor color = m_settings.haloColor();
    const qreal opacity = m_settings.haloOpacity();
    const QPointF centre = toDevice(cursor);
    const QRect square = spriteSquare(centre, radius + 1);
    const QImage& halo = sprite(Sprite::halo, square.size(), centre - square.topLeft(), radius, color, opacity,
        [&](QPainter& painter, const QPointF& at) {
            const struct {
                qreal scale;
                qreal alpha;
            } discs[] = { { 1.0, 0.15 }, { 0.75, 0.3 }, { 0.5, 0.55 } };
            painter.setPen(Qt::NoPen);
            for (const auto& disc : discs) {
                painter.setBrush(overlayAlpha(color, opacity * disc.alpha));
                painter.drawEllipse(at, radius * disc.scale, radius * disc.scale);
            }
        });
    m_painter.drawImage(square.topLeft(), halo);
}

QRect OverlayPainter::spriteSquare(const QPointF& centre, qreal reach)
{
    const int half = int(std::ceil(reach));
    return QRect(int(std::floor(centre.x())) - half, int(std::floor(centre.y())) - half, 2 * half + 1, 2 * half + 1);
}

const QImage& OverlayPainter::sprite(Sprite kind, const QSize& size, const QPointF& at, qreal radius,
    const QColor& color, qreal opacity, const std::function<void(QPainter&, const QPointF&)>& draw)
{
    // The rasteriser hands every antialiased shape of more than a few dozen spans to worker
    // threads, which at pointer rate costs far more than the drawing itself: the pointer's shapes
    // are drawn once into a picture and copied from then on. Pointer positions carry fractions, so
    // a picture is kept for each half-pixel place of the centre within its pixel (a few at most).
    struct Entry {
        QSize size;
        QPointF at;
        qreal radius = 0;
        QRgb color = 0;
        qreal opacity = 0;
        qreal ratio = 0;
        QImage image;
    };
    static std::array<std::vector<Entry>, 2> cache;
    const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
    const QPointF place(std::round(at.x() * 2) / 2, std::round(at.y() * 2) / 2);
    std::vector<Entry>& entries = cache[static_cast<size_t>(kind)];
    if (!entries.empty()) {
        const Entry& first = entries.front();
        if (first.size != size || first.radius != radius || first.color != color.rgba() || first.opacity != opacity
            || first.ratio != ratio)
            entries.clear();
    }
    for (const Entry& entry : entries) {
        if (entry.at == place)
            return entry.image;
    }
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(m_painter.renderHints());
    draw(painter, place);
    painter.end();
    entries.push_back(Entry { size, place, radius, color.rgba(), opacity, ratio, std::move(image) });
    return entries.back().image;
}

void OverlayPainter::drawRing(const QPointF& centre, qreal radius, qreal width, const QColor& color)
{
    if (color.alpha() == 0 || width <= 0)
        return;
    const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
    const QRect square = spriteSquare(centre, radius + width / 2 + 1);
    QImage image(square.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    // Each pixel is covered as far as the band between the ring's edges crosses it along the
    // radius through its middle; for a circle many pixels wide that is the share of its area.
    const QPointF at = (centre - QPointF(square.topLeft())) * ratio;
    const qreal outer = (radius + width / 2) * ratio;
    const qreal inner = (radius - width / 2) * ratio;
    const QRgb ink = qPremultiply(color.rgba());
    image.fill(Qt::transparent);
    // Only the columns of each row that the band crosses: not the hole, not the corners.
    const qreal reachOut = outer + 1;
    const qreal reachIn = std::max<qreal>(0, inner - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const qreal dy = y + 0.5 - at.y();
        if (std::abs(dy) >= reachOut)
            continue;
        const qreal outerHalf = std::sqrt(reachOut * reachOut - dy * dy);
        const qreal innerHalf = std::abs(dy) < reachIn ? std::sqrt(reachIn * reachIn - dy * dy) : 0;
        const int left = std::max(0, int(std::floor(at.x() - outerHalf)));
        const int right = std::min(image.width(), int(std::ceil(at.x() + outerHalf)) + 1);
        const int holeLeft = int(std::ceil(at.x() - innerHalf));
        const int holeRight = int(std::floor(at.x() + innerHalf));
        for (int x = left; x < right; ++x) {
            if (x > holeLeft && x + 1 < holeRight) {
                x = holeRight - 2;
                continue;
            }
            const qreal dx = x + 0.5 - at.x();
            const qreal distance = std::sqrt(dx * dx + dy * dy);
            const qreal coverage
                = std::clamp<qreal>(outer - distance + 0.5, 0, 1) - std::clamp<qreal>(inner - distance + 0.5, 0, 1);
            if (coverage <= 0)
                continue;
            const auto part = [coverage](int channel) { return int(channel * coverage + 0.5); };
            line[x] = qRgba(part(qRed(ink)), part(qGreen(ink)), part(qBlue(ink)), part(qAlpha(ink)));
        }
    }
    m_painter.drawImage(square.topLeft(), image);
}

void OverlayPainter::drawLaserPointer(const QPointF& cursor, const QList<LaserTrailPoint>& trail)
{
    struct Live {
        QPointF position;
        qreal life;
    };
    QList<Live> live;
    for (const LaserTrailPoint& point : trail) {
        const double age = m_now - point.startTime;
        if (age <= laserTrailDuration)
            live << Live { toDevice(point.position), std::max(0.0, 1 - age / laserTrailDuration) };
    }

    m_painter.save();
    const qsizetype n = live.size();
    if (n >= 2) {
        for (qsizetype i = 1; i < n; ++i) {
            const qreal t = qreal(i) / qreal(n - 1);
            const QColor color = overlayRgb(1.0, 0.1, 0.12, std::min(0.58 * t * live[i].life, 0.58));
            m_painter.setPen(QPen(color, 2 + 5 * t, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            m_painter.drawLine(live[i - 1].position, live[i].position);
        }
    }
    m_painter.setPen(Qt::NoPen);
    for (const Live& point : live) {
        const qreal alpha = 0.3 * point.life;
        const qreal radius = std::max(2.0, 8 * alpha);
        m_painter.setBrush(overlayRgb(1.0, 0.15, 0.12, alpha));
        m_painter.drawEllipse(point.position, radius, radius);
    }

    // The head: a wide soft glow, a bright core, and four cross-hair ticks.
    const QPointF centre = toDevice(cursor);
    fillGlowingDisc(m_painter, centre, 15, 16, overlayRgb(1.0, 0.05, 0.1, 0.3));
    fillGlowingDisc(m_painter, centre, 5, 7, overlayRgb(1.0, 0.12, 0.16, 0.95));
    m_painter.setPen(QPen(overlayRgb(1.0, 0.9, 0.35, 0.72), 1.4));
    m_painter.drawLine(centre + QPointF(-7, 0), centre + QPointF(-14, 0));
    m_painter.drawLine(centre + QPointF(7, 0), centre + QPointF(14, 0));
    m_painter.drawLine(centre + QPointF(0, 7), centre + QPointF(0, 14));
    m_painter.drawLine(centre + QPointF(0, -7), centre + QPointF(0, -14));
    m_painter.restore();
}

void OverlayPainter::drawClicks(const QList<ClickEffect>& clicks)
{
    for (const ClickEffect& click : clicks) {
        const qreal duration = m_settings.clickEffectDuration();
        const qreal progress = duration > 0 ? std::min(1.0, (m_now - click.startTime) / duration) : 1.0;
        const qreal p = std::max<qreal>(0, progress);
        const QColor color = click.isLeft ? m_settings.leftClickColor() : m_settings.rightClickColor();
        const QPointF centre = toDevice(click.position);

        if (m_settings.clickEffectStyle() == ClickEffectStyle::ring) {
            m_painter.save();
            const qreal radius = 14 + 60 * p;
            drawRing(centre, radius, 4 * (1 - 0.5 * p), overlayAlpha(color, 1 - p));
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(overlayAlpha(color, 0.6 * (1 - p)));
            m_painter.drawEllipse(centre, 6.0, 6.0);
            m_painter.restore();
            continue;
        }

        const qreal appear = std::min<qreal>(1, p / 0.18);
        const qreal fade = std::max<qreal>(0, 1 - std::max<qreal>(0, p - 0.45) / 0.55);
        const qreal alpha = std::min(appear, fade);
        const QColor orange = overlayRgb(1.0, 0.42, 0.1);
        const QColor tint = overlayRgb(color.redF() * 0.78 + orange.redF() * 0.22,
            color.greenF() * 0.78 + orange.greenF() * 0.22, color.blueF() * 0.78 + orange.blueF() * 0.22);
        const qreal q = appear - 1;
        const qreal easeOutBack = 1 + 2.70158 * q * q * q + 1.70158 * q * q;
        const qreal scale = 0.72 + 0.42 * easeOutBack + 0.08 * p;
        const qreal angle = (click.isLeft ? -0.26 : 0.26) * 180.0 / M_PI;

        const auto placePaw = [&](const QPointF& offset) {
            m_painter.translate(centre + offset);
            m_painter.scale(1, -1); // the paw's own coordinates grow upward
            m_painter.rotate(angle);
            m_painter.scale(scale, scale);
        };
        const QList<QRectF> shapes = pawShapes();

        // Shadow two points below, then the pads with a light outline.
        m_painter.save();
        placePaw(QPointF(0, 2));
        m_painter.setPen(QPen(overlayAlpha(Qt::black, 0.08 * alpha), 4));
        m_painter.setBrush(overlayAlpha(Qt::black, 0.2 * alpha));
        for (const QRectF& shape : shapes)
            m_painter.drawEllipse(shape);
        m_painter.restore();

        m_painter.save();
        placePaw(QPointF(0, 0));
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(overlayAlpha(tint, 0.92 * alpha));
        for (const QRectF& shape : shapes)
            m_painter.drawEllipse(shape);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(overlayAlpha(Qt::white, 0.42 * alpha), 1.3));
        for (const QRectF& shape : shapes)
            m_painter.drawEllipse(shape);
        m_painter.restore();
    }
}

QList<OverlayPainter::Capsule> OverlayPainter::layoutKeyPresses(
    const QList<KeyPressEntry>& entries, KeyDisplayPosition position, const QSizeF& viewSize, double now)
{
    QList<Capsule> row;
    if (entries.isEmpty())
        return row;
    const QFontMetricsF metrics(captionFont());
    qreal x = 0;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const double age = now - it->startTime;
        const double fadeStart = keyDisplayDuration - keyFadeDuration;
        const qreal alpha = age < fadeStart ? 1.0 : std::max(0.0, 1 - (age - fadeStart) / keyFadeDuration);
        const qreal width = metrics.horizontalAdvance(it->text) + 40;
        const qreal height = metrics.height() + 28;
        row << Capsule { QRectF(x, 0, width, height), it->text, alpha, it->hasModifier };
        x += width + 10;
    }
    const qreal rowWidth = x - 10;
    const qreal w = viewSize.width();
    const qreal h = viewSize.height();
    QPointF offset;
    switch (position) {
    case KeyDisplayPosition::bottomCenter:
        offset = QPointF((w - rowWidth) / 2, 60);
        break;
    case KeyDisplayPosition::bottomLeft:
        offset = QPointF(60, 60);
        break;
    case KeyDisplayPosition::bottomRight:
        offset = QPointF(w - rowWidth - 60, 60);
        break;
    case KeyDisplayPosition::topCenter:
        offset = QPointF((w - rowWidth) / 2, h - 120);
        break;
    }
    for (Capsule& capsule : row)
        capsule.rect.translate(offset);
    return row;
}

void OverlayPainter::drawKeyPresses(const QList<KeyPressEntry>& entries, bool blends)
{
    QList<Capsule> row = layoutKeyPresses(entries, m_settings.keyDisplayPosition(), m_size, m_now);
    if (row.isEmpty())
        return;
    m_painter.save();
    m_painter.setFont(captionFont());
    for (Capsule& capsule : row) {
        if (!blends)
            capsule.alpha = 1;
        const QRectF rect = toDevice(capsule.rect);
        QPainterPath shape;
        shape.setFillRule(Qt::WindingFill);
        shape.addRoundedRect(rect, 10, 10);
        const QColor fill = capsule.hasModifier ? overlayRgb(0.15, 0.15, 0.18, 0.92 * capsule.alpha)
                                                : overlayRgb(0.2, 0.2, 0.22, 0.85 * capsule.alpha);
        m_painter.fillPath(shape, fill);
        m_painter.strokePath(shape, QPen(overlayAlpha(Qt::white, 0.25 * capsule.alpha), 1));
        m_painter.setPen(overlayAlpha(Qt::white, capsule.alpha));
        m_painter.drawText(rect, Qt::AlignCenter, capsule.text);
    }
    m_painter.restore();
}
