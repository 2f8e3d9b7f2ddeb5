#include "Preferences/Previews/SpotlightPreview.h"

#include "Preferences/Previews/PreviewLabel.h"

#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Localization/L.h>

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

SpotlightPreview::SpotlightPreview(std::function<Inputs()> inputs, QWidget* parent)
    : PreviewFrame(contentHeight, true, parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("SpotlightPreview"));
    refresh();
}

void SpotlightPreview::refresh()
{
    if (inputs_)
        shown_ = inputs_();
    update();
}

QString SpotlightPreview::caption()
{
    const QString key = keyLabel(GlobalModeShortcut::spotlight);
    return L::t(key + QStringLiteral(" — 빠른 토글"), key + QStringLiteral(" — quick toggle"));
}

void SpotlightPreview::paintContent(QPainter& painter, const QRectF& screen)
{
    const qreal w = screen.width();
    const qreal h = screen.height();
    const QPointF center(0.55 * w, 0.55 * h);
    const double spot = std::isfinite(shown_.spotRadius) ? std::max(0.0, shown_.spotRadius) : 0.0;
    const double dim = std::isfinite(shown_.dimOpacity) ? std::clamp(shown_.dimOpacity, 0.0, 1.0) : 0.0;
    const qreal r = 0.5 * spot;
    const qreal width = std::max<qreal>(w, 1);

    // Stop locations are fractions of the width; the gradient ends at max(w, h) and keeps its
    // last colour beyond.
    QRadialGradient dimming(center, std::max<qreal>(std::max(w, h), 1));
    const auto at = [width](qreal distance) { return std::clamp(distance / width, 0.0, 1.0); };
    dimming.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    dimming.setColorAt(at(r), QColor::fromRgbF(0, 0, 0, 0));
    dimming.setColorAt(at(r + 40), QColor::fromRgbF(0, 0, 0, float(dim)));
    if (at(r + 40) < 1)
        dimming.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(dim)));
    dimming.setSpread(QGradient::PadSpread);
    painter.fillRect(screen, dimming);

    paintPointer(painter, center - QPointF(0, 4));
    PreviewLabel::paint(painter, caption(), screen);
}
