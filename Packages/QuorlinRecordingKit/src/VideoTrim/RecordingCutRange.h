#pragma once

#include <QuorlinRecordingKit/Trim/CutRange.h>

// One middle cut of the video trim editor.
using RecordingCutRange = CutRange;
