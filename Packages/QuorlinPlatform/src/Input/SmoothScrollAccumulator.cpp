#include "Input/SmoothScrollAccumulator.h"

#include <cmath>

void SmoothScrollAccumulator::addScrollAxis(int deviceId, int valuator, Axis axis, double increment, bool absolute)
{
    // An increment of zero would make every step infinite; the sign says which way is down.
    if (!std::isfinite(increment) || increment == 0)
        return;
    ScrollAxis entry;
    entry.axis = axis;
    entry.increment = increment;
    entry.absolute = absolute;
    axes_.insert(key(deviceId, valuator), entry);
}

void SmoothScrollAccumulator::clear()
{
    axes_.clear();
}

SmoothScrollAccumulator::Distance SmoothScrollAccumulator::motion(
    int deviceId, const QList<std::pair<int, double>>& valuators, bool emulated)
{
    Distance distance;
    for (const auto& [valuator, value] : valuators) {
        const auto it = axes_.find(key(deviceId, valuator));
        if (it == axes_.end() || !std::isfinite(value))
            continue;
        ScrollAxis& axis = it.value();
        double step = value;
        if (axis.absolute) {
            step = axis.hasLast ? value - axis.last : 0;
            axis.last = value;
            axis.hasLast = true;
        }
        if (emulated)
            continue;
        const double points = step / axis.increment * notchPoints;
        if (axis.axis == Axis::vertical)
            distance.vertical += points;
        else
            distance.horizontal += points;
    }
    return distance;
}
