#pragma once

#include <QUuid>

// One middle cut of a trim editor, seconds of source time. The id is fixed at creation and kept
// through clamping and merging.
struct CutRange {
    QUuid id;
    double start = 0;
    double end = 0;

    static CutRange make(double start, double end) { return { QUuid::createUuid(), start, end }; }
    bool operator==(const CutRange&) const = default;
};
