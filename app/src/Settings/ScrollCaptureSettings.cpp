#include "Settings/ScrollCaptureSettings.h"

namespace {

namespace Key {
const QString scrollCaptureInterval = QStringLiteral("scrollCaptureInterval");
const QString scrollCaptureOverlap = QStringLiteral("scrollCaptureOverlap");
const QString scrollCaptureAutoScroll = QStringLiteral("scrollCaptureAutoScroll");
const QString scrollCaptureAutoStep = QStringLiteral("scrollCaptureAutoStep");
const QString scrollCaptureMaxFrames = QStringLiteral("scrollCaptureMaxFrames");
} // namespace Key

namespace Default {
constexpr double scrollCaptureInterval = 0.8;
constexpr double scrollCaptureOverlap = 0.2;
constexpr bool scrollCaptureAutoScroll = false;
constexpr int scrollCaptureAutoStep = 6;
constexpr int scrollCaptureMaxFrames = 80;
} // namespace Default

} // namespace

ScrollCaptureSettings::ScrollCaptureSettings(QObject* parent)
    : SettingsGroup(parent)
    , scrollCaptureInterval_(Default::scrollCaptureInterval)
    , scrollCaptureOverlap_(Default::scrollCaptureOverlap)
    , scrollCaptureAutoScroll_(Default::scrollCaptureAutoScroll)
    , scrollCaptureAutoStep_(Default::scrollCaptureAutoStep)
    , scrollCaptureMaxFrames_(Default::scrollCaptureMaxFrames)
{
}

void ScrollCaptureSettings::setScrollCaptureInterval(double value)
{
    assign(scrollCaptureInterval_, value, &ScrollCaptureSettings::scrollCaptureIntervalChanged);
}

void ScrollCaptureSettings::setScrollCaptureOverlap(double value)
{
    assign(scrollCaptureOverlap_, value, &ScrollCaptureSettings::scrollCaptureOverlapChanged);
}

void ScrollCaptureSettings::setScrollCaptureAutoScroll(bool value)
{
    assign(scrollCaptureAutoScroll_, value, &ScrollCaptureSettings::scrollCaptureAutoScrollChanged);
}

void ScrollCaptureSettings::setScrollCaptureAutoStep(int value)
{
    assign(scrollCaptureAutoStep_, value, &ScrollCaptureSettings::scrollCaptureAutoStepChanged);
}

void ScrollCaptureSettings::setScrollCaptureMaxFrames(int value)
{
    assign(scrollCaptureMaxFrames_, value, &ScrollCaptureSettings::scrollCaptureMaxFramesChanged);
}

void ScrollCaptureSettings::reload(SettingsDefaults defaults)
{
    setScrollCaptureInterval(
        defaults.doubleValue(Key::scrollCaptureInterval, Default::scrollCaptureInterval, 0.3, 2.0));
    setScrollCaptureOverlap(defaults.doubleValue(Key::scrollCaptureOverlap, Default::scrollCaptureOverlap, 0.1, 0.4));
    setScrollCaptureAutoScroll(defaults.boolValue(Key::scrollCaptureAutoScroll, Default::scrollCaptureAutoScroll));
    setScrollCaptureAutoStep(defaults.integerValue(Key::scrollCaptureAutoStep, Default::scrollCaptureAutoStep, 3, 12));
    setScrollCaptureMaxFrames(
        defaults.integerValue(Key::scrollCaptureMaxFrames, Default::scrollCaptureMaxFrames, 20, 120));
}

void ScrollCaptureSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&ScrollCaptureSettings::scrollCaptureIntervalChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::scrollCaptureInterval, value); });
    persist(&ScrollCaptureSettings::scrollCaptureOverlapChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::scrollCaptureOverlap, value); });
    persist(&ScrollCaptureSettings::scrollCaptureAutoScrollChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::scrollCaptureAutoScroll, value); });
    persist(&ScrollCaptureSettings::scrollCaptureAutoStepChanged,
        [defaults](int value) mutable { defaults.setInteger(Key::scrollCaptureAutoStep, value); });
    persist(&ScrollCaptureSettings::scrollCaptureMaxFramesChanged,
        [defaults](int value) mutable { defaults.setInteger(Key::scrollCaptureMaxFrames, value); });
}

const QStringList& ScrollCaptureSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::scrollCaptureInterval,
        Key::scrollCaptureOverlap,
        Key::scrollCaptureAutoScroll,
        Key::scrollCaptureAutoStep,
        Key::scrollCaptureMaxFrames,
    };
    return keys;
}
