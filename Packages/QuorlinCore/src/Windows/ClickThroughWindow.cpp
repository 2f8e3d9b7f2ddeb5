#include "Windows/ClickThroughWindow.h"

#include "Windows/WindowStacker.h"

void makeClickThrough(QWidget* window, int level, bool translucent)
{
    if (translucent) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAttribute(Qt::WA_NoSystemBackground);
    }
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setFocusPolicy(Qt::NoFocus);
    WindowStacker::shared().setLevel(window, level);
    WindowStacker::shared().setOnAllWorkspaces(window, true);
}
