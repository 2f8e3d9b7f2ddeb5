#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl+C in a terminal, a closed terminal)
// into a signal on the GUI thread, so that the program ends through its normal quit path and
// finishes what it was writing. The handler itself only writes the signal number to a pipe and
// starts the exit deadline's alarm (ExitDeadline), so that a process whose interface thread never
// gets to the quit still ends. A second such signal while quitting ends the program at once, as
// without this class, whether or not the interface thread has read the first one.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static QString name(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};
