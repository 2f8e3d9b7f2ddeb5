#include "Presets/VoiceRecordingQuality.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(VoiceRecordingQuality quality)
{
    switch (quality) {
    case VoiceRecordingQuality::compact:
        return QStringLiteral("compact");
    case VoiceRecordingQuality::standard:
        return QStringLiteral("standard");
    case VoiceRecordingQuality::high:
        return QStringLiteral("high");
    case VoiceRecordingQuality::studio:
        return QStringLiteral("studio");
    }
    return QStringLiteral("high");
}

QString displayName(VoiceRecordingQuality quality)
{
    switch (quality) {
    case VoiceRecordingQuality::compact:
        return L::t(QStringLiteral("컴팩트"), QStringLiteral("Compact"));
    case VoiceRecordingQuality::standard:
        return L::t(QStringLiteral("표준"), QStringLiteral("Standard"));
    case VoiceRecordingQuality::high:
        return L::t(QStringLiteral("고음질"), QStringLiteral("High Quality"));
    case VoiceRecordingQuality::studio:
        return L::t(QStringLiteral("스튜디오"), QStringLiteral("Studio"));
    }
    return QString();
}

QString shortLabel(VoiceRecordingQuality quality)
{
    return QString::number(bitRate(quality) / 1000) + QStringLiteral("K");
}

QString detailLabel(VoiceRecordingQuality quality)
{
    return QStringLiteral("AAC %1kbps").arg(bitRate(quality) / 1000);
}

double sampleRate(VoiceRecordingQuality quality)
{
    switch (quality) {
    case VoiceRecordingQuality::compact:
        return 32000.0;
    case VoiceRecordingQuality::standard:
        return 44100.0;
    case VoiceRecordingQuality::high:
    case VoiceRecordingQuality::studio:
        return 48000.0;
    }
    return 48000.0;
}

int bitRate(VoiceRecordingQuality quality)
{
    return 64000 * (static_cast<int>(quality) + 1);
}

template <> std::optional<VoiceRecordingQuality> fromRawValue<VoiceRecordingQuality>(const QString& text)
{
    return caseWithRawValue<VoiceRecordingQuality>(text);
}

template <> QList<VoiceRecordingQuality> allCases<VoiceRecordingQuality>()
{
    return { VoiceRecordingQuality::compact, VoiceRecordingQuality::standard, VoiceRecordingQuality::high,
        VoiceRecordingQuality::studio };
}
