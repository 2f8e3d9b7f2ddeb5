#include "Overlay/DrawingCanvasNotifications.h"

DrawingCanvasNotifications& DrawingCanvasNotifications::shared()
{
    static DrawingCanvasNotifications hub;
    return hub;
}
