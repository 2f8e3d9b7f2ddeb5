#pragma once

#include <QSizeF>

// One pose of the mascot: how far the eyelids are closed, where the idle glance wanders, and how
// the body sways, twitches and bobs. Every field starts at 0.
struct OctopusFrame {
    // Eyelid closure, 0 open to 1 closed.
    double blink = 0;
    // The wandering glance, in points, added to the pointer-driven pupil offset.
    QSizeF idlePupil { 0, 0 };
    double swayDegrees = 0;
    double twitchDegrees = 0;
    // Vertical body offset, points (y down).
    double bodyBob = 0;

    friend bool operator==(const OctopusFrame& a, const OctopusFrame& b)
    {
        return a.blink == b.blink && a.idlePupil.width() == b.idlePupil.width()
            && a.idlePupil.height() == b.idlePupil.height() && a.swayDegrees == b.swayDegrees
            && a.twitchDegrees == b.twitchDegrees && a.bodyBob == b.bodyBob;
    }
};
