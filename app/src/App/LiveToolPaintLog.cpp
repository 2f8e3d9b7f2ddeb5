#include "App/LiveToolPaintLog.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QEvent>

#include <cstring>

bool LiveToolPaintLog::isRequested()
{
    return qEnvironmentVariable("QUORLIN_DEBUG_PAINTS") == QLatin1String("1");
}

LiveToolPaintLog::LiveToolPaintLog(QObject* parent)
    : QObject(parent)
{
}

bool LiveToolPaintLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        const char* name = watched->metaObject()->className();
        for (const char* surface : { "OverlayView", "HaloWindow", "ZoomView" }) {
            if (std::strcmp(name, surface) == 0) {
                quorlinLog(QStringLiteral("Quorlin debug: paint %1").arg(QLatin1String(name)));
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
