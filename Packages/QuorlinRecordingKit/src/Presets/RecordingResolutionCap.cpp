#include "Presets/RecordingResolutionCap.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(RecordingResolutionCap cap)
{
    switch (cap) {
    case RecordingResolutionCap::native:
        return QStringLiteral("native");
    case RecordingResolutionCap::uhd5k:
        return QStringLiteral("uhd5k");
    case RecordingResolutionCap::uhd4k:
        return QStringLiteral("uhd4k");
    case RecordingResolutionCap::qhd2k:
        return QStringLiteral("qhd2k");
    case RecordingResolutionCap::fullHD:
        return QStringLiteral("fullHD");
    case RecordingResolutionCap::hd:
        return QStringLiteral("hd");
    }
    return QStringLiteral("native");
}

QString displayName(RecordingResolutionCap cap)
{
    switch (cap) {
    case RecordingResolutionCap::native:
        return L::t(QStringLiteral("디스플레이 원본"), QStringLiteral("Display Native"));
    case RecordingResolutionCap::uhd5k:
        return QStringLiteral("5K UHD (5120×2880)");
    case RecordingResolutionCap::uhd4k:
        return QStringLiteral("4K UHD (3840×2160)");
    case RecordingResolutionCap::qhd2k:
        return QStringLiteral("2K QHD (2560×1440)");
    case RecordingResolutionCap::fullHD:
        return QStringLiteral("Full HD (1920×1080)");
    case RecordingResolutionCap::hd:
        return QStringLiteral("HD (1280×720)");
    }
    return QString();
}

QString shortLabel(RecordingResolutionCap cap)
{
    switch (cap) {
    case RecordingResolutionCap::native:
        return L::t(QStringLiteral("원본"), QStringLiteral("Native"));
    case RecordingResolutionCap::uhd5k:
        return QStringLiteral("5K");
    case RecordingResolutionCap::uhd4k:
        return QStringLiteral("4K");
    case RecordingResolutionCap::qhd2k:
        return QStringLiteral("2K");
    case RecordingResolutionCap::fullHD:
        return QStringLiteral("1080p");
    case RecordingResolutionCap::hd:
        return QStringLiteral("720p");
    }
    return QString();
}

std::optional<int> maxLongEdge(RecordingResolutionCap cap)
{
    switch (cap) {
    case RecordingResolutionCap::native:
        return std::nullopt;
    case RecordingResolutionCap::uhd5k:
        return 5120;
    case RecordingResolutionCap::uhd4k:
        return 3840;
    case RecordingResolutionCap::qhd2k:
        return 2560;
    case RecordingResolutionCap::fullHD:
        return 1920;
    case RecordingResolutionCap::hd:
        return 1280;
    }
    return std::nullopt;
}

int maxMacroblocks(RecordingResolutionCap cap)
{
    // 1.4 times the macroblocks of the nominal frame (a partial row counts whole); native has
    // the 5K budget.
    switch (cap) {
    case RecordingResolutionCap::native:
    case RecordingResolutionCap::uhd5k:
        return 80640;
    case RecordingResolutionCap::uhd4k:
        return 45360;
    case RecordingResolutionCap::qhd2k:
        return 20160;
    case RecordingResolutionCap::fullHD:
        return 11424;
    case RecordingResolutionCap::hd:
        return 5040;
    }
    return 80640;
}

template <> std::optional<RecordingResolutionCap> fromRawValue<RecordingResolutionCap>(const QString& text)
{
    return caseWithRawValue<RecordingResolutionCap>(text);
}

template <> QList<RecordingResolutionCap> allCases<RecordingResolutionCap>()
{
    return { RecordingResolutionCap::native, RecordingResolutionCap::uhd5k, RecordingResolutionCap::uhd4k,
        RecordingResolutionCap::qhd2k, RecordingResolutionCap::fullHD, RecordingResolutionCap::hd };
}
