#include "Presets/RecordingFrameRate.h"

int rawValue(RecordingFrameRate rate)
{
    switch (rate) {
    case RecordingFrameRate::fps15:
        return 15;
    case RecordingFrameRate::fps24:
        return 24;
    case RecordingFrameRate::fps25:
        return 25;
    case RecordingFrameRate::fps30:
        return 30;
    case RecordingFrameRate::fps60:
        return 60;
    }
    return 60;
}

QString displayName(RecordingFrameRate rate)
{
    return QString::number(rawValue(rate)) + QStringLiteral(" FPS");
}

std::optional<RecordingFrameRate> recordingFrameRateFromRawValue(int framesPerSecond)
{
    return caseWithRawValue<RecordingFrameRate>(framesPerSecond);
}

template <> QList<RecordingFrameRate> allCases<RecordingFrameRate>()
{
    return { RecordingFrameRate::fps15, RecordingFrameRate::fps24, RecordingFrameRate::fps25, RecordingFrameRate::fps30,
        RecordingFrameRate::fps60 };
}
