#include "Settings/AutoZoomSettings.h"

namespace {

namespace Key {
const QString autoZoomEnabled = QStringLiteral("autoZoomEnabled");
const QString autoZoomFactor = QStringLiteral("autoZoomFactor");
const QString autoZoomHoldSeconds = QStringLiteral("autoZoomHoldSeconds");
const QString autoZoomTransitionSeconds = QStringLiteral("autoZoomTransitionSeconds");
} // namespace Key

namespace Default {
constexpr bool autoZoomEnabled = false;
constexpr double autoZoomFactor = 1.8;
constexpr double autoZoomHoldSeconds = 1.5;
constexpr double autoZoomTransitionSeconds = 0.35;
} // namespace Default

} // namespace

AutoZoomSettings::AutoZoomSettings(QObject* parent)
    : SettingsGroup(parent)
    , autoZoomEnabled_(Default::autoZoomEnabled)
    , autoZoomFactor_(Default::autoZoomFactor)
    , autoZoomHoldSeconds_(Default::autoZoomHoldSeconds)
    , autoZoomTransitionSeconds_(Default::autoZoomTransitionSeconds)
{
}

void AutoZoomSettings::setAutoZoomEnabled(bool value)
{
    assign(autoZoomEnabled_, value, &AutoZoomSettings::autoZoomEnabledChanged);
}

void AutoZoomSettings::setAutoZoomFactor(double value)
{
    assign(autoZoomFactor_, value, &AutoZoomSettings::autoZoomFactorChanged);
}

void AutoZoomSettings::setAutoZoomHoldSeconds(double value)
{
    assign(autoZoomHoldSeconds_, value, &AutoZoomSettings::autoZoomHoldSecondsChanged);
}

void AutoZoomSettings::setAutoZoomTransitionSeconds(double value)
{
    assign(autoZoomTransitionSeconds_, value, &AutoZoomSettings::autoZoomTransitionSecondsChanged);
}

void AutoZoomSettings::reload(SettingsDefaults defaults)
{
    setAutoZoomEnabled(defaults.boolValue(Key::autoZoomEnabled, Default::autoZoomEnabled));
    setAutoZoomFactor(defaults.doubleValue(Key::autoZoomFactor, Default::autoZoomFactor, 1.2, 3.0));
    setAutoZoomHoldSeconds(defaults.doubleValue(Key::autoZoomHoldSeconds, Default::autoZoomHoldSeconds, 0.5, 4.0));
    setAutoZoomTransitionSeconds(
        defaults.doubleValue(Key::autoZoomTransitionSeconds, Default::autoZoomTransitionSeconds, 0.05, 2.0));
}

void AutoZoomSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&AutoZoomSettings::autoZoomEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::autoZoomEnabled, value); });
    persist(&AutoZoomSettings::autoZoomFactorChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::autoZoomFactor, value); });
    persist(&AutoZoomSettings::autoZoomHoldSecondsChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::autoZoomHoldSeconds, value); });
    persist(&AutoZoomSettings::autoZoomTransitionSecondsChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::autoZoomTransitionSeconds, value); });
}

const QStringList& AutoZoomSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::autoZoomEnabled,
        Key::autoZoomFactor,
        Key::autoZoomHoldSeconds,
        Key::autoZoomTransitionSeconds,
    };
    return keys;
}
