#include "Windows/WindowSurface.h"

#include "Platform/PlatformMode.h"
#include "Windows/FakeWindowSurface.h"
#include "Windows/X11WindowSurface.h"

std::unique_ptr<WindowSurface> WindowSurface::create(QWindow* window)
{
    if (Platform::useFakes())
        return std::make_unique<FakeWindowSurface>();
    return std::make_unique<X11WindowSurface>(window);
}
