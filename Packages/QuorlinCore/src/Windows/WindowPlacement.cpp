#include "Windows/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The size within `room`, not below `minimum` as far as the room allows.
QSize fitted(const QSize& wanted, const QSize& minimum, const QSize& room)
{
    return wanted.boundedTo(room).expandedTo(minimum.boundedTo(room)).expandedTo(QSize(1, 1));
}

// The start of a span of `length` at `start`, moved inside [low, low + room); the low edge wins
// where it is longer than the room.
int keptWithin(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

QMargins WindowPlacement::assumedDecorations()
{
    return QMargins(4, 32, 4, 8);
}

WindowPlacement::Placement WindowPlacement::centred(
    const QRect& available, const QSize& wanted, const QSize& minimum, const QMargins& decorations)
{
    const QSize room = available.size().shrunkBy(decorations).expandedTo(QSize(1, 1));
    const QSize size = fitted(wanted, minimum, room);
    const QSize outer = size.grownBy(decorations);
    const QPoint start(available.x() + (available.width() - outer.width()) / 2,
        available.y() + (available.height() - outer.height()) / 2);
    return keptInside(available, start, size, minimum, decorations);
}

WindowPlacement::Placement WindowPlacement::keptInside(const QRect& available, const QPoint& framePosition,
    const QSize& wanted, const QSize& minimum, const QMargins& decorations)
{
    const QSize room = available.size().shrunkBy(decorations).expandedTo(QSize(1, 1));
    const QSize size = fitted(wanted, minimum, room);
    const QSize outer = size.grownBy(decorations);
    Placement placement;
    placement.size = size;
    placement.frameSize = outer;
    placement.framePosition = QPoint(keptWithin(framePosition.x(), outer.width(), available.x(), available.width()),
        keptWithin(framePosition.y(), outer.height(), available.y(), available.height()));
    return placement;
}

QRect WindowPlacement::availableArea(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins WindowPlacement::decorationsOf(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::FramelessWindowHint) || flags.testFlag(Qt::X11BypassWindowManagerHint)
        || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return {};
    // Once the window manager framed the window, its frame is known.
    if (const QWindow* handle = window->windowHandle(); handle && handle->isVisible()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull())
            return known;
    }
    return assumedDecorations();
}

QSize WindowPlacement::minimumOf(const QWidget* window)
{
    // A layout sets the window's minimum only when it first lays the window out.
    return window->minimumSize().expandedTo(window->layout() ? window->minimumSizeHint() : QSize());
}

void WindowPlacement::apply(QWidget* window, const Placement& placement)
{
    // A minimum larger than the display would hold the window partly off it: the display's room
    // is the most it can ask for.
    const QSize minimum = minimumOf(window);
    if (minimum.width() > placement.size.width() || minimum.height() > placement.size.height())
        window->setMinimumSize(minimum.boundedTo(placement.size));
    if (window->size() != placement.size)
        window->resize(placement.size);
    // A top-level window's position is its frame's.
    window->move(placement.framePosition);
}

void WindowPlacement::centre(QWidget* window, const QScreen* screen, const QSize& wanted)
{
    if (!window)
        return;
    const QRect available = availableArea(screen);
    if (available.isEmpty())
        return;
    const QSize size = wanted.isEmpty() ? window->size() : wanted;
    apply(window, centred(available, size, minimumOf(window), decorationsOf(window)));
}

void WindowPlacement::keepOnItsDisplay(QWidget* window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    const QScreen* best = nullptr;
    qint64 bestArea = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry() & frame;
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (bestArea <= 0)
        best = QGuiApplication::screenAt(frame.center());
    const QRect available = availableArea(best);
    if (available.isEmpty())
        return;
    apply(window, keptInside(available, frame.topLeft(), window->size(), minimumOf(window), decorationsOf(window)));
}
