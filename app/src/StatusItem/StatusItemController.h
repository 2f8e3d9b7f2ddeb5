#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include "StatusItem/StatusHandle.h"

#include <optional>

#include <functional>
#include <memory>

class QMenu;
class QScreen;
class QTimer;
class QWidget;
class StatusHandle;

// Keeps the application's status handle alive and answers its clicks: a left click toggles the
// capture panel, a right click opens the three-command menu with the floating tool windows put
// away while it is open and back in their places when it closes, before the chosen command runs.
// A burst of re-checks after wake, activation, display and mode changes, after the tray host came
// or went and after the handle's window was taken away rebuilds the handle whenever it is found
// gone. Where the tray host is not followed (off X), a 2 s watchdog looks for itself.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    // Makes the handle: a tray icon when the desktop has a tray, else our own floating handle.
    using HandleFactory = std::function<std::unique_ptr<StatusHandle>()>;

    struct Actions {
        std::function<void(const QRect& anchor)> toggleCapturePanel;
        std::function<void()> openPreferences;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
        // The visible floating windows to put away while the menu is open, in order; each comes back
    // when the menu closes.
        std::function<QList<QWidget*>()> collectObscuringWindows;
        // Keeps the capture panel's hover cards away for a while.
        std::function<void(double seconds)> suppressHoverCards;
        // The screen recording's state and controls (the menu's first items while it runs).
        std::function<bool()> isScreenRecording;
        std::function<bool()> isScreenRecordingPaused;
        std::function<void()> togglePauseScreenRecording;
        std::function<void()> stopScreenRecording;
        // The lecture windows (offered after "Preferences..." when set).
        std::function<void()> openSessionReplay;
        std::function<void()> toggleLiveShareWindow;
        std::function<void()> openWebPresentation;
    };

    static constexpr double watchdogInterval = 2.0;
    static const QList<double>& reconciliationDelays();

    StatusItemController(Actions actions, HandleFactory factory = {}, QObject* parent = nullptr);
    ~StatusItemController() override;

    static HandleFactory defaultHandleFactory();

    // Creates the handle when there is none and shows it.
    void setupMenuBar();
    // Rebuilds the handle when it is gone, or refreshes it.
    void ensureStatusItemAttached();
    // Follows the tray host and the handle from now on (or starts the 2 s watchdog where the tray
    // host is not followed).
    void startStatusItemWatchdog();
    void stopStatusItemWatchdog();
    // Whether the 2 s watchdog runs.
    bool isPollingStatusItem() const { return watchdog_ != nullptr; }
    // Seven re-checks over the next 10 s; a new burst replaces the pending one.
    void scheduleStatusItemReconciliation();
    int pendingReconciliationCount() const;

    // The recording's time code while one runs (`start` set), else the plain handle. A tray icon
    // shows no text, so the time code is its tool tip. While a recording runs the handle shows
    // the recording symbol, red, or orange while paused, instead of the logo.
    void updateRecordingTitle(const std::optional<QDateTime>& start, bool paused);
    // Shows the symbol or the logo as the recording state last given says (after a mode change).
    void updateStatusIcon();
    // A click on the handle's pause/resume or stop control while a recording runs.
    void performRecordingStatusControl(StatusHandle::RecordingControl control);
    // "Quorlin recording 01:05" / "Quorlin recording paused 01:05": whole minutes, not wrapped.
    static QString recordingToolTip(qint64 elapsedSeconds, bool paused);

    StatusHandle* handle() const { return handle_.get(); }
    // The handle's rectangle (Qt global coordinates), or an empty rectangle.
    QRect statusItemAnchorRect() const;
    // statusItemAnchorRect() when it has a size, else a synthesized one on the given screen (else
    // the primary screen, else the first).
    QRect statusIconAnchorRect(QScreen* preferredScreen = nullptr) const;

    // A menu-bar-high square 240 pt left of the right edge of a screen, kept inside the screen.
    // Frame and result use the y-up global convention.
    static QRectF synthesizedStatusIconAnchorRect(const QRectF& screenFrameYUp, double statusBarThickness);
    // The same for a Qt screen, in Qt coordinates.
    static QRect synthesizedStatusIconAnchorRect(const QScreen* screen);

    // The menu as it is shown on a right click (rebuilt for each opening; tests inspect it).
    std::unique_ptr<QMenu> makeLegacyContextMenu();
    void showLegacyContextMenu();
    // What happens as the menu opens and after it closed (run by showLegacyContextMenu()).
    void beginStatusMenuWindowSuppression();
    void endStatusMenuWindowSuppression();
    bool statusMenuDidPerformAction() const { return statusMenuDidPerformAction_; }

    // Replaces how the menu is shown (tests: no modal loop). Receives the built menu.
    void setMenuPresenter(std::function<void(QMenu&)> presenter) { menuPresenter_ = std::move(presenter); }

signals:
    void handleRebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleLeftClick();
    void handleRightClick();
    void refreshHandle();
    // A command chosen in the menu: while it is open, kept until its windows are back.
    void runOnceTheMenuIsGone(const std::function<void()>& command);

    Actions actions_;
    HandleFactory factory_;
    std::unique_ptr<StatusHandle> handle_;
    QTimer* watchdog_ = nullptr;
    QMetaObject::Connection trayHostConnection_;
    QList<QTimer*> reconciliationTasks_;
    QList<QPointer<QWidget>> statusMenuHiddenWindows_;
    bool statusMenuDidPerformAction_ = false;
    // How many menus are open (one opened while the last is still closing counts too).
    int statusMenuDepth_ = 0;
    // The command chosen in the open menu; it runs once the menu's windows are back.
    std::function<void()> pendingMenuCommand_;
    std::function<void(QMenu&)> menuPresenter_;
    std::optional<QString> recordingToolTip_;
    std::optional<StatusHandle::RecordingTitle> recordingTitle_;
    // What the handle shows: none the logo, else the recording symbol, paused or not.
    std::optional<bool> shownRecordingSymbol_;
};
