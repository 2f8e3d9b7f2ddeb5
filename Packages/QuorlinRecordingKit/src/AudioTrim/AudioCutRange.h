#pragma once

#include <QUuid>

// One removed stretch of an audio file, seconds of source time. The id is fixed at creation.
struct AudioCutRange {
    QUuid id;
    double start = 0;
    double end = 0;

    static AudioCutRange make(double start, double end) { return { QUuid::createUuid(), start, end }; }
    bool operator==(const AudioCutRange&) const = default;
};
