#include "App/TerminationSignals.h"

#include "App/ExitDeadline.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end is used by the handler, the read end by the notifier.
int signalPipe[2] = {-1, -1};

// Set by the first signal: the quit is under way from then on.
volatile sig_atomic_t quitting = 0;

void onSignal(int signalNumber)
{
    if (quitting) {
        // A second signal while the first one's quit runs: the user insists, the process ends
        // now, as it would without this handler (the signal is blocked while its handler runs,
        // so the raised one acts as soon as the handler returns).
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    quitting = 1;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    // The quit runs on the interface thread; should that thread never get to it, the process
    // ends all the same.
    ExitDeadline::armFromSignalHandler();
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int signalNumber : handledSignals)
        ::signal(signalNumber, SIG_DFL);
}

QString TerminationSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("TERM");
    case SIGINT:
        return QStringLiteral("INT");
    case SIGHUP:
        return QStringLiteral("HUP");
    default:
        return QString::number(signalNumber);
    }
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1) {
        // From now on a further signal acts as it would without us.
        for (const int signalNumber : handledSignals)
            ::signal(signalNumber, SIG_DFL);
        emit received(byte);
    }
}
