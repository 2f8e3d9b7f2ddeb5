#include "App/ReplayStartup.h"

#include "App/ApplicationShell.h"
#include "Lecture/UnfinishedSessionRecovery.h"
#include "Lecture/WindowCommands.h"
#include "Settings/AppSettings.h"

#include <QUrl>

ReplayStartup::ReplayStartup(AppSettings& settings, ApplicationShell& shell, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windowCommands_(std::make_unique<WindowCommands>(settings, settings, shell))
{
}

ReplayStartup::~ReplayStartup() = default;

void ReplayStartup::recoverUnfinishedSessions()
{
    const std::optional<QUrl> sessionFolder = settings_.sessionStorageURL();
    (new UnfinishedSessionRecovery(
         sessionFolder ? std::optional(sessionFolder->toLocalFile()) : std::nullopt,
         [](const QString& text) { ApplicationShell::showToast(text); }, this))
        ->start();
}
