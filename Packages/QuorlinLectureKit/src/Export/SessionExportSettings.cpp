#include "Export/SessionExportSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <algorithm>

namespace {

constexpr int maximumPngSide = 8192;
constexpr int minimumSide = 16;

int storedInteger(const UserDefaults& defaults, const char* key, int fallback)
{
    const QVariant value = defaults.value(QString::fromLatin1(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok || !std::isfinite(number))
        return fallback;
    return int(std::clamp(number, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

SessionExportSettings SessionExportSettings::read(const UserDefaults& defaults)
{
    SessionExportSettings settings;
    SessionVideoExporter::Config video;
    video.width = storedInteger(defaults, widthKey, settings.width);
    video.height = storedInteger(defaults, heightKey, settings.height);
    video.fps = storedInteger(defaults, fpsKey, settings.fps);
    video.bitrate = qint64(storedInteger(defaults, bitrateKey, settings.bitrateMbps)) * 1'000'000;
    video = video.clamped();
    settings.width = video.width;
    settings.height = video.height;
    settings.fps = video.fps;
    settings.bitrateMbps = int(video.bitrate / 1'000'000);
    settings.annotationWidth = std::clamp(
        storedInteger(defaults, annotationWidthKey, settings.annotationWidth), minimumSide, maximumPngSide);
    settings.annotationHeight = std::clamp(
        storedInteger(defaults, annotationHeightKey, settings.annotationHeight), minimumSide, maximumPngSide);
    return settings;
}

void SessionExportSettings::write(UserDefaults& defaults) const
{
    defaults.setValues({
        { QString::fromLatin1(widthKey), width },
        { QString::fromLatin1(heightKey), height },
        { QString::fromLatin1(fpsKey), fps },
        { QString::fromLatin1(bitrateKey), bitrateMbps },
        { QString::fromLatin1(annotationWidthKey), annotationWidth },
        { QString::fromLatin1(annotationHeightKey), annotationHeight },
    });
}

SessionVideoExporter::Config SessionExportSettings::exporterConfig() const
{
    SessionVideoExporter::Config config;
    config.width = width;
    config.height = height;
    config.fps = fps;
    config.bitrate = qint64(bitrateMbps) * 1'000'000;
    return config.clamped();
}

QList<SessionExportSettings::ResolutionPreset> SessionExportSettings::resolutionPresets()
{
    return { { 1280, 720 }, { 1920, 1080 }, { 2560, 1440 }, { 3840, 2160 } };
}

std::optional<SessionExportSettings::ResolutionPreset> SessionExportSettings::selectedPreset(int width, int height)
{
    for (const ResolutionPreset& preset : resolutionPresets()) {
        if (preset.width == width && preset.height == height)
            return preset;
    }
    return std::nullopt;
}
