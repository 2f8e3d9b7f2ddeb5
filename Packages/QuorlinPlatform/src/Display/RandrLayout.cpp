#include "Display/RandrLayout.h"

#include <algorithm>

namespace {
constexpr quint16 rotateLeft = 2;
constexpr quint16 rotateRight = 8;
} // namespace

RandrCrtcState* RandrLayout::crtc(quint32 id)
{
    for (RandrCrtcState& state : crtcs) {
        if (state.crtc == id)
            return &state;
    }
    return nullptr;
}

const RandrCrtcState* RandrLayout::crtc(quint32 id) const
{
    return const_cast<RandrLayout*>(this)->crtc(id);
}

QSize RandrLayout::shownSize(QSize modeSize, quint16 rotation)
{
    return (rotation & (rotateLeft | rotateRight)) ? modeSize.transposed() : modeSize;
}

std::optional<RandrMode> RandrLayout::modeShowing(const QList<RandrMode>& modes, quint16 rotation, QSize size)
{
    for (const RandrMode& mode : modes) {
        if (shownSize(mode.size, rotation) == size)
            return mode;
    }
    return std::nullopt;
}

QSize RandrLayout::fittingScreenSize(QSize minimum) const
{
    int width = minimum.width();
    int height = minimum.height();
    for (const RandrCrtcState& state : crtcs) {
        if (!state.isLit())
            continue;
        width = std::max(width, state.rect().x() + state.rect().width());
        height = std::max(height, state.rect().y() + state.rect().height());
    }
    return QSize(width, height);
}

QSize RandrLayout::millimetersFor(QSize pixels) const
{
    if (screenSize.isEmpty() || screenMillimeters.isEmpty())
        return QSize(qRound(pixels.width() * 25.4 / 96), qRound(pixels.height() * 25.4 / 96));
    return QSize(qRound(double(pixels.width()) * screenMillimeters.width() / screenSize.width()),
        qRound(double(pixels.height()) * screenMillimeters.height() / screenSize.height()));
}

QPoint RandrLayout::besideOthers(quint32 id) const
{
    int right = 0;
    for (const RandrCrtcState& state : crtcs) {
        if (state.crtc != id && state.isLit())
            right = std::max(right, state.rect().x() + state.rect().width());
    }
    return QPoint(right, 0);
}

QList<quint32> RandrLayout::changedFrom(const RandrLayout& other) const
{
    QList<quint32> changed;
    for (const RandrCrtcState& state : crtcs) {
        const RandrCrtcState* before = other.crtc(state.crtc);
        if (!before || !(*before == state))
            changed.append(state.crtc);
    }
    return changed;
}
