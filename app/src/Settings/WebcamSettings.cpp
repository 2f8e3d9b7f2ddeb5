#include "Settings/WebcamSettings.h"

namespace {

namespace Key {
const QString webcamPIPEnabled = QStringLiteral("webcamPIPEnabled");
const QString webcamDeviceUID = QStringLiteral("webcamDeviceUID");
const QString webcamPIPCorner = QStringLiteral("webcamPIPCorner");
const QString webcamPIPShape = QStringLiteral("webcamPIPShape");
} // namespace Key

namespace Default {
constexpr bool webcamPIPEnabled = false;
std::optional<QString> webcamDeviceUID()
{
    return std::nullopt;
}
constexpr WebcamPIPWindow::Corner webcamPIPCorner = WebcamPIPWindow::Corner::bottomRight;
constexpr WebcamPIPWindow::Shape webcamPIPShape = WebcamPIPWindow::Shape::circle;
} // namespace Default

} // namespace

WebcamSettings::WebcamSettings(QObject* parent)
    : SettingsGroup(parent)
    , webcamPIPEnabled_(Default::webcamPIPEnabled)
    , webcamDeviceUID_(Default::webcamDeviceUID())
    , webcamPIPCorner_(Default::webcamPIPCorner)
    , webcamPIPShape_(Default::webcamPIPShape)
{
}

void WebcamSettings::setWebcamPIPEnabled(bool value)
{
    assign(webcamPIPEnabled_, value, &WebcamSettings::webcamPIPEnabledChanged);
}

void WebcamSettings::setWebcamDeviceUID(const std::optional<QString>& value)
{
    assign(webcamDeviceUID_, value, &WebcamSettings::webcamDeviceUIDChanged);
}

void WebcamSettings::setWebcamPIPCorner(WebcamPIPWindow::Corner value)
{
    assign(webcamPIPCorner_, value, &WebcamSettings::webcamPIPCornerChanged);
}

void WebcamSettings::setWebcamPIPShape(WebcamPIPWindow::Shape value)
{
    assign(webcamPIPShape_, value, &WebcamSettings::webcamPIPShapeChanged);
}

void WebcamSettings::reload(SettingsDefaults defaults)
{
    setWebcamPIPEnabled(defaults.boolValue(Key::webcamPIPEnabled, Default::webcamPIPEnabled));
    setWebcamDeviceUID(defaults.optionalStringValue(Key::webcamDeviceUID));
    setWebcamPIPCorner(defaults.enumValue(Key::webcamPIPCorner, Default::webcamPIPCorner));
    setWebcamPIPShape(defaults.enumValue(Key::webcamPIPShape, Default::webcamPIPShape));
}

void WebcamSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&WebcamSettings::webcamPIPEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::webcamPIPEnabled, value); });
    persist(&WebcamSettings::webcamDeviceUIDChanged, [defaults](const std::optional<QString>& value) mutable {
        defaults.setOptionalString(Key::webcamDeviceUID, value);
    });
    persist(&WebcamSettings::webcamPIPCornerChanged,
        [defaults](WebcamPIPWindow::Corner value) mutable { defaults.setEnum(Key::webcamPIPCorner, value); });
    persist(&WebcamSettings::webcamPIPShapeChanged,
        [defaults](WebcamPIPWindow::Shape value) mutable { defaults.setEnum(Key::webcamPIPShape, value); });
}

const QStringList& WebcamSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::webcamPIPEnabled,
        Key::webcamDeviceUID,
        Key::webcamPIPCorner,
        Key::webcamPIPShape,
    };
    return keys;
}
