#include "Voice/VoiceRecordingGain.h"

#include <algorithm>
#include <cmath>

double VoiceRecordingGain::clamped(double gain)
{
    if (!std::isfinite(gain))
        return 1.0;
    return std::min(std::max(gain, minimum), maximum);
}

bool VoiceRecordingGain::startsPass(double gain)
{
    return std::abs(clamped(gain) - 1.0) > skipTolerance;
}

bool VoiceRecordingGain::rewrites(double gain)
{
    const float g = float(clamped(gain));
    return std::abs(g - 1.0f) > float(skipTolerance);
}
