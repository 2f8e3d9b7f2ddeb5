#pragma once

#include <QObject>

// With QUORLIN_DEBUG_PAINTS=1 in the environment, every paint of a live tool's surface (the
// pointer overlay, the halo's window, the magnifier's view) is logged as
// "Quorlin debug: paint <class>", so that a test or a person can see what repaints and when (a
// still pointer should cost none). Installed on the application by QuorlinApp; without the
// variable nothing is installed and nothing is logged.
class LiveToolPaintLog : public QObject {
    Q_OBJECT
public:
    static bool isRequested();
    explicit LiveToolPaintLog(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
