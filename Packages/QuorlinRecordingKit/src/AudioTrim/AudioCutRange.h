#pragma once

#include <QuorlinRecordingKit/Trim/CutRange.h>

// One removed stretch of an audio file.
using AudioCutRange = CutRange;
