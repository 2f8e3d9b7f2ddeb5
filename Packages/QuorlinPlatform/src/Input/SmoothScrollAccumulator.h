#pragma once

#include <QHash>
#include <QList>

#include <utility>

// Turns the scroll valuators of pointer devices (touchpads, high-resolution and smooth wheels,
// which report scrolling as valuator motion rather than as wheel button presses) into distances
// in points, one increment of an axis counting as a wheel notch of 40 points; positive is down and
// right. A relative axis reports each step; an absolute axis reports where it stands, so its first
// value is only remembered. Not thread-safe: used by the input monitor's thread alone.
class SmoothScrollAccumulator {
public:
    static constexpr double notchPoints = 40;

    enum class Axis { vertical, horizontal };
    // A scroll axis of a device (the device that produced the motion, not its master), as the
    // server describes it.
    void addScrollAxis(int deviceId, int valuator, Axis axis, double increment, bool absolute);
    // The devices changed: every axis and remembered position goes.
    void clear();
    bool isEmpty() const { return axes_.isEmpty(); }

    struct Distance {
        double vertical = 0;
        double horizontal = 0;
        bool isZero() const { return vertical == 0 && horizontal == 0; }
    };
    // One motion of a device: the valuators it reported with their values. An emulated motion
    // (the server's own counterpart of a wheel button press, which is counted as the press)
    // moves an absolute axis's remembered position but counts no distance.
    Distance motion(int deviceId, const QList<std::pair<int, double>>& valuators, bool emulated = false);

private:
    struct ScrollAxis {
        Axis axis = Axis::vertical;
        double increment = 1;
        bool absolute = false;
        bool hasLast = false;
        double last = 0;
    };
    static quint64 key(int deviceId, int valuator) { return (quint64(quint32(deviceId)) << 32) | quint32(valuator); }
    QHash<quint64, ScrollAxis> axes_;
};
