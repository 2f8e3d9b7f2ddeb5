#include "Settings/SettingsEnvironment.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QStandardPaths>

#include <chrono>

SettingsEnvironment SettingsEnvironment::standard()
{
    SettingsEnvironment environment;
    environment.defaults = &UserDefaults::standard();
    environment.formerProduct = &UserDefaults::formerProduct();
    environment.documentsFolder = &SettingsEnvironment::standardDocumentsFolder;
    environment.mainDisplayID = [] { return quint32 { 0 }; };
    environment.uptime
        = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    return environment;
}

QString SettingsEnvironment::standardDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
