#include "Preferences/Previews/HaloClickPreview.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Previews/PreviewLabel.h"

#include <QuorlinCore/Localization/L.h>

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// The halo's blur: the colour holds to the disc's edge less this much and fades to nothing this
// far past it.
constexpr qreal blurRadius = 8;

} // namespace

HaloClickPreview::HaloClickPreview(std::function<Inputs()> inputs, QWidget* parent)
    : PreviewFrame(contentHeight, true, parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("HaloClickPreview"));
    refresh();
}

void HaloClickPreview::refresh()
{
    if (inputs_)
        shown_ = inputs_();
    update();
}

void HaloClickPreview::paintContent(QPainter& painter, const QRectF& screen)
{
    const qreal w = screen.width();
    const qreal h = screen.height();

    // The click ring: 2 wide inside a 46 square, the whole ring at 65 %.
    painter.save();
    QColor ring = shown_.leftClickColor;
    ring.setAlphaF(float(std::clamp(ring.alphaF() * 0.65, 0.0, 1.0)));
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    const QPointF clickCenter(0.32 * w, 0.55 * h);
    painter.drawEllipse(clickCenter, 22, 22);
    painter.restore();

    // The halo: a disc 1.8 × the radius across, at the halo's opacity, softened at its edge.
    const QPointF pointer(0.66 * w, 0.55 * h);
    const double radius = std::isfinite(shown_.haloRadius) ? std::max(0.0, 0.9 * shown_.haloRadius) : 0.0;
    const double opacity = std::isfinite(shown_.haloOpacity) ? std::clamp(shown_.haloOpacity, 0.0, 1.0) : 0.0;
    if (radius > 0 && opacity > 0) {
        QColor inner = shown_.haloColor;
        inner.setAlphaF(float(inner.alphaF() * opacity));
        QColor outer = inner;
        outer.setAlphaF(0);
        const qreal reach = radius + blurRadius;
        QRadialGradient halo(pointer, reach);
        halo.setColorAt(0, inner);
        halo.setColorAt(std::max(0.0, (radius - blurRadius) / reach), inner);
        halo.setColorAt(1, outer);
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(pointer, reach, reach);
        painter.restore();
    }

    paintPointer(painter, pointer - QPointF(0, 4));
    PreviewLabel::paint(painter, L::t(QStringLiteral("실시간 미리보기"), QStringLiteral("Live preview")), screen);
}
