#include "Settings/SessionSettings.h"

#include "Settings/SessionStorageLocation.h"

namespace {

namespace Key {
const QString autoRecordSession = QStringLiteral("autoRecordSession");
const QString sessionStoragePath = QStringLiteral("sessionStoragePath");
} // namespace Key

namespace Default {
constexpr bool autoRecordSession = false;
QString sessionStoragePath()
{
    return QString();
}
} // namespace Default

} // namespace

SessionSettings::SessionSettings(QObject* parent)
    : SettingsGroup(parent)
    , autoRecordSession_(Default::autoRecordSession)
    , sessionStoragePath_(Default::sessionStoragePath())
{
}

void SessionSettings::setAutoRecordSession(bool value)
{
    assign(autoRecordSession_, value, &SessionSettings::autoRecordSessionChanged);
}

void SessionSettings::setSessionStoragePath(const QString& value)
{
    assign(sessionStoragePath_, value, &SessionSettings::sessionStoragePathChanged);
}

void SessionSettings::reload(SettingsDefaults defaults)
{
    setAutoRecordSession(defaults.boolValue(Key::autoRecordSession, Default::autoRecordSession));
    setSessionStoragePath(defaults.stringValue(Key::sessionStoragePath, Default::sessionStoragePath()));
}

void SessionSettings::attachPersistence(SettingsDefaults defaults, std::function<void()> clearBookmark)
{
    persist(&SessionSettings::autoRecordSessionChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::autoRecordSession, value); });
    persist(&SessionSettings::sessionStoragePathChanged,
        [defaults, clearBookmark = std::move(clearBookmark)](const QString& value) mutable {
            defaults.setString(Key::sessionStoragePath, value);
            if (SessionStorageLocation::trimmedPath(value).isEmpty() && clearBookmark)
                clearBookmark();
        });
}

const QStringList& SessionSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::autoRecordSession,
        Key::sessionStoragePath,
        SessionStorageLocation::bookmarkKey,
    };
    return keys;
}
