#include "Screenshot/ScreenshotNamingMode.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(ScreenshotNamingMode mode)
{
    switch (mode) {
    case ScreenshotNamingMode::timestamp:
        return QStringLiteral("timestamp");
    case ScreenshotNamingMode::withApp:
        return QStringLiteral("withApp");
    }
    return QStringLiteral("withApp");
}

QString displayName(ScreenshotNamingMode mode)
{
    switch (mode) {
    case ScreenshotNamingMode::timestamp:
        return L::t(QStringLiteral("시간만"), QStringLiteral("Timestamp Only"));
    case ScreenshotNamingMode::withApp:
        return L::t(QStringLiteral("앱 이름 + 시간"), QStringLiteral("App Name + Timestamp"));
    }
    return QString();
}

template <> std::optional<ScreenshotNamingMode> fromRawValue<ScreenshotNamingMode>(const QString& text)
{
    return caseWithRawValue<ScreenshotNamingMode>(text);
}

template <> QList<ScreenshotNamingMode> allCases<ScreenshotNamingMode>()
{
    return { ScreenshotNamingMode::timestamp, ScreenshotNamingMode::withApp };
}
