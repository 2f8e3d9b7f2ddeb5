#include "Settings/LiveOverlaySettings.h"

namespace {

namespace Key {
const QString cursorHaloEnabled = QStringLiteral("cursorHaloEnabled");
const QString laserPointerEnabled = QStringLiteral("laserPointerEnabled");
const QString clickEffectsEnabled = QStringLiteral("clickEffectsEnabled");
const QString keyDisplayEnabled = QStringLiteral("keyDisplayEnabled");
const QString spotlightRadius = QStringLiteral("spotlightRadius");
const QString dimOpacity = QStringLiteral("dimOpacity");
const QString haloColor = QStringLiteral("haloColor");
const QString haloRadius = QStringLiteral("haloRadius");
const QString haloOpacity = QStringLiteral("haloOpacity");
const QString leftClickColor = QStringLiteral("leftClickColor");
const QString rightClickColor = QStringLiteral("rightClickColor");
const QString clickEffectStyle = QStringLiteral("clickEffectStyle");
const QString clickEffectDuration = QStringLiteral("clickEffectDuration");
const QString keyDisplayOnlyModifiers = QStringLiteral("keyDisplayOnlyModifiers");
const QString keyDisplayPosition = QStringLiteral("keyDisplayPosition");
const QString zoomFactor = QStringLiteral("zoomFactor");
const QString zoomRadius = QStringLiteral("zoomRadius");
} // namespace Key

namespace Default {
// The system colours of the desktop palette the preferences were designed with.
const QColor systemYellow = QColor::fromRgb(255, 204, 0);
const QColor systemPink = QColor::fromRgb(255, 45, 85);

constexpr bool cursorHaloEnabled = true;
constexpr bool laserPointerEnabled = false;
constexpr bool clickEffectsEnabled = true;
constexpr bool keyDisplayEnabled = true;
constexpr double spotlightRadius = 130.0;
constexpr double dimOpacity = 0.55;
QColor haloColor()
{
    return systemYellow;
}
constexpr double haloRadius = 22.0;
constexpr double haloOpacity = 0.5;
QColor leftClickColor()
{
    return systemYellow;
}
QColor rightClickColor()
{
    return systemPink;
}
constexpr ClickEffectStyle clickEffectStyle = ClickEffectStyle::ring;
constexpr double clickEffectDuration = 0.6;
constexpr bool keyDisplayOnlyModifiers = true;
constexpr KeyDisplayPosition keyDisplayPosition = KeyDisplayPosition::bottomCenter;
constexpr double zoomFactor = 2.5;
constexpr double zoomRadius = 140.0;
} // namespace Default

} // namespace

LiveOverlaySettings::LiveOverlaySettings(QObject* parent)
    : SettingsGroup(parent)
    , cursorHaloEnabled_(Default::cursorHaloEnabled)
    , laserPointerEnabled_(Default::laserPointerEnabled)
    , clickEffectsEnabled_(Default::clickEffectsEnabled)
    , keyDisplayEnabled_(Default::keyDisplayEnabled)
    , spotlightRadius_(Default::spotlightRadius)
    , dimOpacity_(Default::dimOpacity)
    , haloColor_(Default::haloColor())
    , haloRadius_(Default::haloRadius)
    , haloOpacity_(Default::haloOpacity)
    , leftClickColor_(Default::leftClickColor())
    , rightClickColor_(Default::rightClickColor())
    , clickEffectStyle_(Default::clickEffectStyle)
    , clickEffectDuration_(Default::clickEffectDuration)
    , keyDisplayOnlyModifiers_(Default::keyDisplayOnlyModifiers)
    , keyDisplayPosition_(Default::keyDisplayPosition)
    , zoomFactor_(Default::zoomFactor)
    , zoomRadius_(Default::zoomRadius)
{
}

void LiveOverlaySettings::setCursorHaloEnabled(bool value)
{
    assign(cursorHaloEnabled_, value, &LiveOverlaySettings::cursorHaloEnabledChanged);
}

void LiveOverlaySettings::setLaserPointerEnabled(bool value)
{
    assign(laserPointerEnabled_, value, &LiveOverlaySettings::laserPointerEnabledChanged);
}

void LiveOverlaySettings::setClickEffectsEnabled(bool value)
{
    assign(clickEffectsEnabled_, value, &LiveOverlaySettings::clickEffectsEnabledChanged);
}

void LiveOverlaySettings::setKeyDisplayEnabled(bool value)
{
    assign(keyDisplayEnabled_, value, &LiveOverlaySettings::keyDisplayEnabledChanged);
}

void LiveOverlaySettings::setSpotlightRadius(double value)
{
    assign(spotlightRadius_, value, &LiveOverlaySettings::spotlightRadiusChanged);
}

void LiveOverlaySettings::setDimOpacity(double value)
{
    assign(dimOpacity_, value, &LiveOverlaySettings::dimOpacityChanged);
}

void LiveOverlaySettings::setHaloColor(const QColor& value)
{
    assign(haloColor_, value, &LiveOverlaySettings::haloColorChanged);
}

void LiveOverlaySettings::setHaloRadius(double value)
{
    assign(haloRadius_, value, &LiveOverlaySettings::haloRadiusChanged);
}

void LiveOverlaySettings::setHaloOpacity(double value)
{
    assign(haloOpacity_, value, &LiveOverlaySettings::haloOpacityChanged);
}

void LiveOverlaySettings::setLeftClickColor(const QColor& value)
{
    assign(leftClickColor_, value, &LiveOverlaySettings::leftClickColorChanged);
}

void LiveOverlaySettings::setRightClickColor(const QColor& value)
{
    assign(rightClickColor_, value, &LiveOverlaySettings::rightClickColorChanged);
}

void LiveOverlaySettings::setClickEffectStyle(ClickEffectStyle value)
{
    assign(clickEffectStyle_, value, &LiveOverlaySettings::clickEffectStyleChanged);
}

void LiveOverlaySettings::setClickEffectDuration(double value)
{
    assign(clickEffectDuration_, value, &LiveOverlaySettings::clickEffectDurationChanged);
}

void LiveOverlaySettings::setKeyDisplayOnlyModifiers(bool value)
{
    assign(keyDisplayOnlyModifiers_, value, &LiveOverlaySettings::keyDisplayOnlyModifiersChanged);
}

void LiveOverlaySettings::setKeyDisplayPosition(KeyDisplayPosition value)
{
    assign(keyDisplayPosition_, value, &LiveOverlaySettings::keyDisplayPositionChanged);
}

void LiveOverlaySettings::setZoomFactor(double value)
{
    assign(zoomFactor_, value, &LiveOverlaySettings::zoomFactorChanged);
}

void LiveOverlaySettings::setZoomRadius(double value)
{
    assign(zoomRadius_, value, &LiveOverlaySettings::zoomRadiusChanged);
}

void LiveOverlaySettings::reload(SettingsDefaults defaults)
{
    // Halo and laser pointer never load both on: the halo wins.
    const bool halo = defaults.boolValue(Key::cursorHaloEnabled, Default::cursorHaloEnabled);
    const bool laser = defaults.boolValue(Key::laserPointerEnabled, Default::laserPointerEnabled);
    setCursorHaloEnabled(halo);
    setLaserPointerEnabled(laser && !halo);
    setClickEffectsEnabled(defaults.boolValue(Key::clickEffectsEnabled, Default::clickEffectsEnabled));
    setKeyDisplayEnabled(defaults.boolValue(Key::keyDisplayEnabled, Default::keyDisplayEnabled));
    setSpotlightRadius(defaults.doubleValue(Key::spotlightRadius, Default::spotlightRadius, 50.0, 400.0));
    setDimOpacity(defaults.doubleValue(Key::dimOpacity, Default::dimOpacity, 0.0, 0.9));
    setHaloColor(defaults.colorValue(Key::haloColor, Default::haloColor()));
    setHaloRadius(defaults.doubleValue(Key::haloRadius, Default::haloRadius, 10.0, 50.0));
    setHaloOpacity(defaults.doubleValue(Key::haloOpacity, Default::haloOpacity, 0.1, 1.0));
    setLeftClickColor(defaults.colorValue(Key::leftClickColor, Default::leftClickColor()));
    setRightClickColor(defaults.colorValue(Key::rightClickColor, Default::rightClickColor()));
    setClickEffectStyle(defaults.enumValue(Key::clickEffectStyle, Default::clickEffectStyle));
    setClickEffectDuration(defaults.doubleValue(Key::clickEffectDuration, Default::clickEffectDuration, 0.3, 2.0));
    setKeyDisplayOnlyModifiers(defaults.boolValue(Key::keyDisplayOnlyModifiers, Default::keyDisplayOnlyModifiers));
    setKeyDisplayPosition(defaults.enumValue(Key::keyDisplayPosition, Default::keyDisplayPosition));
    setZoomFactor(defaults.doubleValue(Key::zoomFactor, Default::zoomFactor, 1.5, 6.0));
    setZoomRadius(defaults.doubleValue(Key::zoomRadius, Default::zoomRadius, 80.0, 300.0));
}

void LiveOverlaySettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&LiveOverlaySettings::cursorHaloEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::cursorHaloEnabled, value); });
    persist(&LiveOverlaySettings::laserPointerEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::laserPointerEnabled, value); });
    persist(&LiveOverlaySettings::clickEffectsEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::clickEffectsEnabled, value); });
    persist(&LiveOverlaySettings::keyDisplayEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::keyDisplayEnabled, value); });
    persist(&LiveOverlaySettings::spotlightRadiusChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::spotlightRadius, value); });
    persist(&LiveOverlaySettings::dimOpacityChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::dimOpacity, value); });
    persist(&LiveOverlaySettings::haloColorChanged,
        [defaults](const QColor& value) mutable { defaults.setColor(Key::haloColor, value); });
    persist(&LiveOverlaySettings::haloRadiusChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::haloRadius, value); });
    persist(&LiveOverlaySettings::haloOpacityChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::haloOpacity, value); });
    persist(&LiveOverlaySettings::leftClickColorChanged,
        [defaults](const QColor& value) mutable { defaults.setColor(Key::leftClickColor, value); });
    persist(&LiveOverlaySettings::rightClickColorChanged,
        [defaults](const QColor& value) mutable { defaults.setColor(Key::rightClickColor, value); });
    persist(&LiveOverlaySettings::clickEffectStyleChanged,
        [defaults](ClickEffectStyle value) mutable { defaults.setEnum(Key::clickEffectStyle, value); });
    persist(&LiveOverlaySettings::clickEffectDurationChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::clickEffectDuration, value); });
    persist(&LiveOverlaySettings::keyDisplayOnlyModifiersChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::keyDisplayOnlyModifiers, value); });
    persist(&LiveOverlaySettings::keyDisplayPositionChanged,
        [defaults](KeyDisplayPosition value) mutable { defaults.setEnum(Key::keyDisplayPosition, value); });
    persist(&LiveOverlaySettings::zoomFactorChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::zoomFactor, value); });
    persist(&LiveOverlaySettings::zoomRadiusChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::zoomRadius, value); });
}

const QStringList& LiveOverlaySettings::preferenceKeys()
{
    static const QStringList keys {
        Key::cursorHaloEnabled,
        Key::laserPointerEnabled,
        Key::clickEffectsEnabled,
        Key::keyDisplayEnabled,
        Key::spotlightRadius,
        Key::dimOpacity,
        Key::haloColor,
        Key::haloRadius,
        Key::haloOpacity,
        Key::leftClickColor,
        Key::rightClickColor,
        Key::clickEffectStyle,
        Key::clickEffectDuration,
        Key::keyDisplayOnlyModifiers,
        Key::keyDisplayPosition,
        Key::zoomFactor,
        Key::zoomRadius,
    };
    return keys;
}
