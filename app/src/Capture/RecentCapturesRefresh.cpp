#include "Capture/RecentCapturesRefresh.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QPointer>
#include <QTimer>

RecentCapturesRefresh::RecentCapturesRefresh(QObject* parent)
    : QObject(parent)
{
}

void RecentCapturesRefresh::refreshRecentCapturesNowAndSoon(const std::optional<QUrl>& saved)
{
    if (!hooks.refresh) {
        quorlinLog(QStringLiteral("Quorlin: recent captures not available yet saved=%1")
                       .arg(saved ? saved->toLocalFile() : QStringLiteral("none")));
        return;
    }
    if (saved && hooks.noteSavedCapture)
        hooks.noteSavedCapture(*saved);
    hooks.refresh();
    QPointer<RecentCapturesRefresh> self(this);
    auto again = [self] {
        if (self && self->hooks.refresh)
            self->hooks.refresh();
    };
    if (hooks.schedule)
        hooks.schedule(secondRefreshDelay, std::move(again));
    else
        QTimer::singleShot(qRound(secondRefreshDelay * 1000), this, std::move(again));
}
