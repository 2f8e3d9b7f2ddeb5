#include "Settings/CaptureSettings.h"

namespace {

namespace Key {
const QString screenshotDisplayID = QStringLiteral("screenshotDisplayID");
const QString screenshotPostAction = QStringLiteral("screenshotPostAction");
const QString screenshotNaming = QStringLiteral("screenshotNaming");
} // namespace Key

namespace Default {
constexpr ScreenshotPostAction screenshotPostAction = ScreenshotPostAction::annotate;
constexpr ScreenshotNamingMode screenshotNaming = ScreenshotNamingMode::withApp;
} // namespace Default

} // namespace

CaptureSettings::CaptureSettings(std::function<quint32()> mainDisplayID, QObject* parent)
    : SettingsGroup(parent)
    , mainDisplayID_(std::move(mainDisplayID))
    , screenshotDisplayID_(mainDisplayID_())
    , screenshotPostAction_(Default::screenshotPostAction)
    , screenshotNaming_(Default::screenshotNaming)
{
}

void CaptureSettings::setScreenshotDisplayID(quint32 value)
{
    assign(screenshotDisplayID_, value, &CaptureSettings::screenshotDisplayIDChanged);
}

void CaptureSettings::setScreenshotPostAction(ScreenshotPostAction value)
{
    assign(screenshotPostAction_, value, &CaptureSettings::screenshotPostActionChanged);
}

void CaptureSettings::setScreenshotNaming(ScreenshotNamingMode value)
{
    assign(screenshotNaming_, value, &CaptureSettings::screenshotNamingChanged);
}

void CaptureSettings::reload(SettingsDefaults defaults)
{
    setScreenshotDisplayID(defaults.displayIDValue(Key::screenshotDisplayID, mainDisplayID_()));
    setScreenshotPostAction(defaults.enumValue(Key::screenshotPostAction, Default::screenshotPostAction));
    setScreenshotNaming(defaults.enumValue(Key::screenshotNaming, Default::screenshotNaming));
}

void CaptureSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&CaptureSettings::screenshotDisplayIDChanged,
        [defaults](quint32 value) mutable { defaults.setDisplayID(Key::screenshotDisplayID, value); });
    persist(&CaptureSettings::screenshotPostActionChanged,
        [defaults](ScreenshotPostAction value) mutable { defaults.setEnum(Key::screenshotPostAction, value); });
    persist(&CaptureSettings::screenshotNamingChanged,
        [defaults](ScreenshotNamingMode value) mutable { defaults.setEnum(Key::screenshotNaming, value); });
}

const QStringList& CaptureSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::screenshotDisplayID,
        Key::screenshotPostAction,
        Key::screenshotNaming,
    };
    return keys;
}
