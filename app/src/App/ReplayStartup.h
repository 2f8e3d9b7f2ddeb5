#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class AppSettings;
class ApplicationShell;
class WindowCommands;

// Sessions after the lecture: the session replay window (with the live-share and web-presentation
// windows, opened the same way) and the recovery of sessions a crash left unfinished.
class ReplayStartup : public QObject {
    Q_OBJECT
public:
    ReplayStartup(AppSettings& settings, ApplicationShell& shell, QObject* parent = nullptr);
    ~ReplayStartup() override;

    // Lists the sessions a crash left unfinished and offers them back (a toast says what it found).
    void recoverUnfinishedSessions();

    WindowCommands& windowCommands() const { return *windowCommands_; }

private:
    AppSettings& settings_;
    std::unique_ptr<WindowCommands> windowCommands_;
};
