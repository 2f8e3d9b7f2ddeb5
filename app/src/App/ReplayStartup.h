#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class AppSettings;
class ApplicationShell;
class WindowCommands;

// Sessions after the lecture: the session replay window (with the live-share and web-presentation
// windows, opened the same way), the recovery of what a crash left (unfinished sessions, and the
// scratch files of a merge or a film that no running process holds any more), and at quit the
// end of a merge or film still being made.
class ReplayStartup : public QObject {
    Q_OBJECT
public:
    ReplayStartup(AppSettings& settings, ApplicationShell& shell, QObject* parent = nullptr);
    ~ReplayStartup() override;

    // Lists the sessions a crash left unfinished and offers them back (a toast says what it found),
    // and removes, off the interface thread, the scratch files of merges and films that a killed
    // process left (in the session folder and the films' private folder; a file a running job
    // holds stays).
    void recoverUnfinishedSessions();
    // The application is quitting: a merge or film being made in the replay window stops, and is
    // waited for up to `quitBudget`, so that its scratch files go before the process ends.
    void finishBeforeQuit();
    static constexpr std::chrono::milliseconds quitBudget { 5000 };

    WindowCommands& windowCommands() const { return *windowCommands_; }

private:
    void removeAbandonedScratch(const std::optional<QString>& sessionFolder);

    AppSettings& settings_;
    std::unique_ptr<WindowCommands> windowCommands_;
};
