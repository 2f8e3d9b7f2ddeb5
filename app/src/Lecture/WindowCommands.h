#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class LiveShareSettingsProviding;
class LiveShareWindow;
class SessionReplayStorageProviding;
class SessionReplayWindow;
class ShellControls;

// The windows of the lecture tools that open on a command: the live-share window (toggled), the
// web-presentation address dialog and the session replay window. Each window is made on its
// first command and kept for the rest of the run; closing it only hides it. GUI thread only.
class WindowCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Test seam: opens a web address in a browser without waiting and tells, later, whether a
        // program took it (the desktop service's web opener when unset: xdg-open, then the
        // system's web browsers).
        std::function<void(const QUrl&, std::function<void(bool opened)>)> openWebAddress;
        // Test seam: shows the "Enter a valid web address." toast (the orange transient toast
        // when unset).
        std::function<void(const QString&)> showInvalidAddressToast;
    };

    // The capture panel of `shell` goes before the address dialog.
    WindowCommands(LiveShareSettingsProviding& liveShare, SessionReplayStorageProviding& replayStorage,
        ShellControls& shell, QObject* parent = nullptr);
    ~WindowCommands() override;

    Hooks hooks;

    void toggleLiveShareWindow();
    void openWebPresentationFromPanel();
    // The alert for an address no program on the machine opened (told once every opener failed).
    static QuorlinAlert noBrowserAlert(const QUrl& url);
    void openSessionReplay();
    // Files handed to the application that belong to the replay window: session JSONs, session
    // bundles and books (extensions in any case).
    static bool isSessionFile(const QString& path);
    // Opens the replay window and hands it each file.
    void openSessionFiles(const QStringList& paths);

    // Trimmed; "https://" put in front when no "://" is there; only http and https with a host.
    static std::optional<QUrl> normalizedWebPresentationURL(const QString& text);

    LiveShareWindow* liveShareWindow() const { return liveShareWindow_.get(); }
    SessionReplayWindow* sessionReplayWindow() const { return sessionReplayWindow_.get(); }

private:
    LiveShareSettingsProviding& liveShare_;
    SessionReplayStorageProviding& replayStorage_;
    ShellControls& shell_;
    std::unique_ptr<LiveShareWindow> liveShareWindow_;
    std::unique_ptr<SessionReplayWindow> sessionReplayWindow_;
};
