#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

// Opens a web address with the first program of the desktop that takes it: xdg-open, then the
// system's web browser alternatives (Debian's x-www-browser and gnome-www-browser, then
// sensible-browser, which follows $BROWSER). Each is found on PATH and started with the address as
// its one argument, never through a shell, in a session of its own and with nothing to read. One
// that cannot be started, or ends with a failure status before `verdictMs`, is followed by the
// next; one that ends well, or still runs then (a browser it keeps in the foreground), took the
// address. A program still running is collected when it ends, and left running when we quit.
// The text-mode www-browser is left out: without a terminal the teacher would never see it.
// GUI thread.
class WebAddressOpener : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool opened)>;

    static QStringList defaultPrograms();
    // How long an opener may take to fail before it counts as having taken the address.
    static constexpr int defaultVerdictMs = 10000;

    // Tries the programs in order; `done` hears once, on the GUI thread, whether one took the
    // address (false at once for an address that is not valid).
    static void open(const QUrl& url, Done done, const QStringList& programs = defaultPrograms(),
        int verdictMs = defaultVerdictMs);

private:
    struct Attempt {
        QUrl url;
        QStringList programs;
        int next = 0;
        int verdictMs = 0;
        Done done;
    };
    struct Running {
        pid_t pid = 0;
        QString program;
        qint64 startedMs = 0;
        // Still to decide: the attempt it belongs to; decided (it runs on): none.
        std::shared_ptr<Attempt> attempt;
    };

    WebAddressOpener();
    static WebAddressOpener& shared();
    void tryNext(const std::shared_ptr<Attempt>& attempt);
    void poll();
    static void finish(const std::shared_ptr<Attempt>& attempt, bool opened);

    std::vector<Running> running_;
    QTimer pollTimer_;
};
