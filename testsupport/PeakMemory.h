#pragma once

#include <QtGlobal>

#include <sys/resource.h>

namespace QuorlinTest {

// The highest resident size this process has reached so far, in bytes: what a step costs at its
// peak is the growth of this across the step (nothing, when the process had been larger before).
inline qint64 peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace QuorlinTest
