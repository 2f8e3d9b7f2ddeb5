#include "Displays/DisplayArrangementController.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinPlatform/Display/DisplayConfigurator.h>
#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace {

const QString prefix = QStringLiteral("[DisplayArrangement] ");

QList<quint32> idsOf(const QList<OnlineDisplay>& displays)
{
    QList<quint32> ids;
    for (const OnlineDisplay& display : displays)
        ids.append(display.id);
    return ids;
}

QString arrayNotation(const QList<quint32>& ids)
{
    QStringList parts;
    for (quint32 id : ids)
        parts.append(QString::number(id));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

int number(DisplayConfigurationError error)
{
    return static_cast<int>(error);
}

// Ends a configuration whose steps were all tried: applies it when every step was accepted,
// otherwise (or when the server refuses the whole) cancels it so the arrangement stays as it was.
bool completeOrCancel(DisplayConfiguration& configuration, bool everyStep, const QString& operation,
    const QString& completeFailureSuffix = {})
{
    if (!everyStep) {
        configuration.cancel();
        quorlinLog(prefix + operation + QStringLiteral(": cancelled - arrangement unchanged"));
        return false;
    }
    const DisplayConfigurationError error = configuration.complete();
    if (error == DisplayConfigurationError::none) {
        quorlinLog(prefix + operation + QStringLiteral(": success"));
        return true;
    }
    quorlinLog(prefix + operation + QStringLiteral(": complete configuration failed (%1)").arg(number(error))
        + completeFailureSuffix);
    configuration.cancel();
    return false;
}

// Makes every slave repeat the master, all or nothing.
bool configureMirror(const QList<OnlineDisplay>& online, quint32 master, const QList<quint32>& slaves)
{
    if (slaves.isEmpty())
        return false;
    const bool alreadyMirrored = std::all_of(slaves.begin(), slaves.end(), [&](quint32 slave) {
        return std::any_of(online.begin(), online.end(),
            [&](const OnlineDisplay& d) { return d.id == slave && d.mirrorOf == master; });
    });
    if (alreadyMirrored) {
        quorlinLog(prefix + QStringLiteral("enableMirror: already mirrored"));
        return true;
    }
    DisplayConfigurationError error = DisplayConfigurationError::none;
    std::unique_ptr<DisplayConfiguration> configuration = DisplayConfigurator::shared().beginConfiguration(error);
    if (!configuration || error != DisplayConfigurationError::none) {
        quorlinLog(prefix + QStringLiteral("enableMirror: begin configuration failed (%1)").arg(number(error)));
        return false;
    }
    bool everyStep = true;
    for (quint32 slave : slaves) {
        const DisplayConfigurationError step = configuration->configureMirror(slave, master);
        if (step != DisplayConfigurationError::none) {
            quorlinLog(prefix
                + QStringLiteral("configureDisplayMirror failed for slave=%1 err=%2").arg(slave).arg(number(step)));
            everyStep = false;
        }
    }
    // Half a mirror is no mirror: leave the arrangement as the user had it.
    return completeOrCancel(*configuration, everyStep, QStringLiteral("enableMirror"));
}

} // namespace

QList<quint32> DisplayArrangementController::allOnlineDisplayIDs()
{
    return idsOf(DisplayConfigurator::shared().onlineDisplays());
}

bool DisplayArrangementController::isMultiDisplay()
{
    return DisplayConfigurator::shared().onlineDisplays().size() > 1;
}

bool DisplayArrangementController::enableMirrorToBuiltIn()
{
    const QList<OnlineDisplay> online = DisplayConfigurator::shared().onlineDisplays();
    quorlinLog(prefix + QStringLiteral("enableMirror: online displays = ") + arrayNotation(idsOf(online)));
    if (online.size() < 2) {
        quorlinLog(prefix + QStringLiteral("enableMirror: single display - no-op"));
        return false;
    }
    const auto builtIn = std::find_if(online.begin(), online.end(), [](const OnlineDisplay& d) { return d.builtIn; });
    const quint32 master = builtIn != online.end() ? builtIn->id : online.first().id;
    QList<quint32> slaves;
    for (const OnlineDisplay& display : online) {
        if (display.id != master)
            slaves.append(display.id);
    }
    return configureMirror(online, master, slaves);
}

bool DisplayArrangementController::disableMirroring()
{
    const QList<OnlineDisplay> online = DisplayConfigurator::shared().onlineDisplays();
    quorlinLog(prefix + QStringLiteral("disableMirroring: online displays = ") + arrayNotation(idsOf(online)));
    if (online.size() < 2) {
        quorlinLog(prefix + QStringLiteral("disableMirroring: single display - no-op"));
        return false;
    }
    if (std::none_of(online.begin(), online.end(), [](const OnlineDisplay& d) { return d.mirrorOf != 0; })) {
        quorlinLog(prefix + QStringLiteral("disableMirroring: already extended"));
        return true;
    }
    DisplayConfigurationError error = DisplayConfigurationError::none;
    std::unique_ptr<DisplayConfiguration> configuration = DisplayConfigurator::shared().beginConfiguration(error);
    if (!configuration || error != DisplayConfigurationError::none) {
        quorlinLog(prefix + QStringLiteral("disableMirroring: begin configuration failed (%1)").arg(number(error)));
        return false;
    }
    bool everyStep = true;
    for (const OnlineDisplay& display : online) {
        const DisplayConfigurationError step = configuration->configureMirror(display.id, 0);
        if (step != DisplayConfigurationError::none) {
            quorlinLog(prefix
                + QStringLiteral("configureDisplayMirror failed for displayID=%1 err=%2")
                      .arg(display.id)
                      .arg(number(step)));
            everyStep = false;
        }
    }
    return completeOrCancel(
        *configuration, everyStep, QStringLiteral("disableMirroring"), QStringLiteral(" - cancelling"));
}

std::optional<qsizetype> DisplayArrangementController::externalOrSecondaryIndex(
    const QList<DisplayRoleCandidate>& screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    const auto builtIn
        = std::find_if(screens.begin(), screens.end(), [](const DisplayRoleCandidate& d) { return d.builtIn; });
    if (builtIn != screens.end()) {
        for (qsizetype i = 0; i < screens.size(); ++i) {
            if (screens[i].id != builtIn->id)
                return i;
        }
    }
    return 0;
}

QScreen* DisplayArrangementController::externalOrSecondaryScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<DisplayRoleCandidate> candidates;
    for (QScreen* screen : screens) {
        const auto display = DisplayService::shared().displayForScreen(screen);
        candidates.append({ DisplayIdentity::displayID(screen), display && display->builtIn });
    }
    const auto index = externalOrSecondaryIndex(candidates);
    return index ? screens.at(*index) : nullptr;
}
