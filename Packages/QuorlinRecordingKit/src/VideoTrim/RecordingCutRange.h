#pragma once

#include <QUuid>

// One middle cut of the video trim editor, seconds of source time. The id is fixed at creation
// and kept through clamping and merging.
struct RecordingCutRange {
    QUuid id;
    double start = 0;
    double end = 0;

    static RecordingCutRange make(double start, double end) { return { QUuid::createUuid(), start, end }; }
    bool operator==(const RecordingCutRange&) const = default;
};
