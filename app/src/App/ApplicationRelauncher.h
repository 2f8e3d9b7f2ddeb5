#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Starts a fresh Quorlin and ends this one (after a preferences reset). The new process is told
// this one's process id ("--relaunch-after <pid>") and waits for it to end before it claims the
// single-instance channel and the global keys, so it neither hands over to the old process nor
// fights it for the key grabs. This process stops listening on the channel first; it quits 0.2 s
// after the new one started, or logs the failure and keeps running (listening again).
class ApplicationRelauncher {
public:
    struct Hooks {
        // Releases and re-claims the single-instance channel (set by the application entry, which
        // owns it); unset, the channel stays with this process until it quits, and the new one,
        // which waits for this one to end, claims it then.
        std::function<void()> stopListening;
        std::function<void()> resumeListening;
        // Test seam: starts the program detached with exactly these arguments (no shell); false
        // with a reason on failure. QProcess::startDetached when unset.
        std::function<bool(const QString& program, const QStringList& arguments, QString* error)> start;
        // Test seam: ends this process. QCoreApplication::quit when unset.
        std::function<void()> quit;
    };

    static constexpr const char* relaunchAfterOption = "--relaunch-after";
    static constexpr int quitDelayMs = 200;
    static constexpr int waitForPreviousMs = 5000;

    static ApplicationRelauncher& shared();
    Hooks& hooks() { return hooks_; }
    void resetHooks() { hooks_ = Hooks(); }

    // Starts the new instance; true when it started (this one then quits shortly).
    bool relaunch();

    // The new process's arguments for a previous process id.
    static QStringList arguments(qint64 previousPid);
    // The previous process id named on a command line, if any.
    static std::optional<qint64> previousPid(const QStringList& arguments);
    // Waits until the process has ended (or is a zombie), at most `timeoutMs`; true when it did.
    static bool waitForExit(qint64 pid, int timeoutMs);

private:
    Hooks hooks_;
};
