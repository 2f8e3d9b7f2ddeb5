#include "Windows/WindowSurface.h"

#include <cmath>

#include "Platform/PlatformMode.h"
#include "Windows/FakeWindowSurface.h"
#include "Windows/X11WindowSurface.h"

std::unique_ptr<WindowSurface> WindowSurface::create(QWindow* window)
{
    if (Platform::useFakes())
        return std::make_unique<FakeWindowSurface>();
    return std::make_unique<X11WindowSurface>(window);
}

QImage* WindowSurface::beginFrame(const QSizeF& logicalSize, qreal ratio)
{
    const QSize pixels(int(std::lround(logicalSize.width() * ratio)), int(std::lround(logicalSize.height() * ratio)));
    QImage* picture = beginFrame(pixels);
    if (picture)
        picture->setDevicePixelRatio(ratio);
    return picture;
}
