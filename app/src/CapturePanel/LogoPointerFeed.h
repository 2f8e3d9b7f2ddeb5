#pragma once

#include <QObject>
#include <QPointF>

// Pointer moves anywhere on the desktop, for the mascot's eyes: the application forwards the
// global input monitor's moves here (in Qt's global coordinates, y down), and every tracking logo
// listens. GUI thread only.
class LogoPointerFeed : public QObject {
    Q_OBJECT
public:
    static LogoPointerFeed& shared();

    void post(const QPointF& globalPosition) { emit moved(globalPosition); }

signals:
    void moved(const QPointF& globalPosition);
};
