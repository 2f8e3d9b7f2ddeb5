#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>

QColor RegionSelectorAccent::screenshot()
{
    static const QColor color = QColor::fromRgbF(0.19f, 0.55f, 1.0f, 1.0f);
    return color;
}

QColor RegionSelectorAccent::recording()
{
    // The desktop's plain red for alerts and recording marks.
    static const QColor color = QColor::fromRgbF(1.0f, 0.231f, 0.188f, 1.0f);
    return color;
}
