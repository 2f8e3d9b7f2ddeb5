#include "Windows/IconWindowPainter.h"

#include "Platform/PlatformMode.h"
#include "Windows/FakeIconWindowPainter.h"
#include "Windows/X11IconWindowPainter.h"

std::unique_ptr<IconWindowPainter> IconWindowPainter::create(WId window)
{
    if (Platform::useFakes())
        return std::make_unique<FakeIconWindowPainter>();
    return std::make_unique<X11IconWindowPainter>(window);
}
