#include "StatusItem/StatusItemController.h"

#include "StatusItem/FloatingStatusHandle.h"
#include "StatusItem/StatusIcon.h"
#include "StatusItem/TrayStatusHandle.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Time/RecordingTimecodeFormatter.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Desktop/TrayHostStatus.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {
// Linux desktops have no menu bar of a fixed thickness; a top panel is typically this high.
constexpr double linuxStatusBarThickness = 24.0;
} // namespace

const QList<double>& StatusItemController::reconciliationDelays()
{
    static const QList<double> delays { 0.1, 0.25, 0.8, 1.8, 3.5, 6.0, 10.0 };
    return delays;
}

StatusItemController::HandleFactory StatusItemController::defaultHandleFactory()
{
    return []() -> std::unique_ptr<StatusHandle> {
        // QUORLIN_STATUS_HANDLE=handle or =tray forces one kind (troubleshooting, tests).
        const QString forced = qEnvironmentVariable("QUORLIN_STATUS_HANDLE");
        if (forced == QLatin1String("handle"))
            return std::make_unique<FloatingStatusHandle>();
        if (forced == QLatin1String("tray") || QSystemTrayIcon::isSystemTrayAvailable())
            return std::make_unique<TrayStatusHandle>();
        return std::make_unique<FloatingStatusHandle>();
    };
}

StatusItemController::StatusItemController(Actions actions, HandleFactory factory, QObject* parent)
    : QObject(parent)
    , actions_(std::move(actions))
    , factory_(factory ? std::move(factory) : defaultHandleFactory())
{
}

StatusItemController::~StatusItemController()
{
    stopStatusItemWatchdog();
    qDeleteAll(reconciliationTasks_);
}

void StatusItemController::setupMenuBar()
{
    if (!handle_) {
        handle_ = factory_();
        shownRecordingSymbol_.reset();
        connect(handle_.get(), &StatusHandle::leftClicked, this, &StatusItemController::handleLeftClick);
        connect(handle_.get(), &StatusHandle::rightClicked, this, &StatusItemController::handleRightClick);
        connect(handle_.get(), &StatusHandle::recordingControlClicked, this,
            &StatusItemController::performRecordingStatusControl);
        connect(handle_.get(), &StatusHandle::mayHaveDetached, this,
            &StatusItemController::scheduleStatusItemReconciliation);
        quorlinLog(QStringLiteral("Quorlin: status item installed tray=%1")
                       .arg(handle_->kind() == QLatin1String("tray") ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    refreshHandle();
    handle_->show();
}

void StatusItemController::refreshHandle()
{
    if (!handle_)
        return;
    const std::optional<bool> symbol
        = recordingTitle_ ? std::optional<bool>(recordingTitle_->paused) : std::optional<bool>();
    if (symbol != shownRecordingSymbol_) {
        quorlinLog(QStringLiteral("Quorlin: status icon %1")
                       .arg(!symbol     ? QStringLiteral("logo")
                               : *symbol ? QStringLiteral("recording paused")
                                         : QStringLiteral("recording")));
        shownRecordingSymbol_ = symbol;
        if (symbol)
            handle_->setIcon(StatusIcon::recording(*symbol));
    }
    if (!symbol)
        handle_->showLogo();
    handle_->setToolTip(recordingToolTip_.value_or(L::t(QStringLiteral("Quorlin"), QStringLiteral("Quorlin"))));
    handle_->setRecordingTitle(recordingTitle_);
}

QString StatusItemController::recordingToolTip(qint64 elapsedSeconds, bool paused)
{
    const qint64 s = std::max<qint64>(0, elapsedSeconds);
    const QString minutes = QString::asprintf("%02lld:%02lld", s / 60, s % 60);
    return paused ? L::t(QStringLiteral("Quorlin 녹화 일시정지 ") + minutes,
               QStringLiteral("Quorlin recording paused ") + minutes)
                  : L::t(QStringLiteral("Quorlin 녹화 중 ") + minutes, QStringLiteral("Quorlin recording ") + minutes);
}

void StatusItemController::updateRecordingTitle(const std::optional<QDateTime>& start, bool paused)
{
    if (start && start->isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        recordingToolTip_ = recordingToolTip(start->secsTo(now), paused);
        recordingTitle_ = StatusHandle::RecordingTitle { RecordingTimecodeFormatter::string(start, now), paused };
    } else {
        recordingToolTip_.reset();
        recordingTitle_.reset();
    }
    refreshHandle();
}

void StatusItemController::updateStatusIcon()
{
    refreshHandle();
}

void StatusItemController::performRecordingStatusControl(StatusHandle::RecordingControl control)
{
    // The capture panel's hover cards stay away, as after any click on the handle.
    if (actions_.suppressHoverCards)
        actions_.suppressHoverCards(3.0);
    if (!actions_.isScreenRecording || !actions_.isScreenRecording())
        return;
    if (control == StatusHandle::RecordingControl::stopRecording) {
        if (actions_.stopScreenRecording)
            actions_.stopScreenRecording();
    } else if (actions_.togglePauseScreenRecording) {
        actions_.togglePauseScreenRecording();
    }
}

void StatusItemController::ensureStatusItemAttached()
{
    // A tray that came or went since the handle was made calls for the other kind of handle.
    const bool wantsTray = QSystemTrayIcon::isSystemTrayAvailable();
    const bool kindChanged = handle_ && factory_ && (handle_->kind() == QLatin1String("tray")) != wantsTray
        && !qEnvironmentVariableIsSet("QUORLIN_STATUS_HANDLE");
    if (!handle_ || !handle_->isAttached() || kindChanged) {
        if (handle_) {
            handle_->remove();
            handle_.reset();
        }
        setupMenuBar();
        emit handleRebuilt();
        return;
    }
    refreshHandle();
    handle_->show();
}

void StatusItemController::startStatusItemWatchdog()
{
    stopStatusItemWatchdog();
    const auto poll = [this] {
        if (watchdog_)
            return;
        watchdog_ = new QTimer(this);
        watchdog_->setInterval(static_cast<int>(watchdogInterval * 1000));
        connect(watchdog_, &QTimer::timeout, this, &StatusItemController::ensureStatusItemAttached);
        watchdog_->start();
    };
    // Nothing wakes the application while the handle stays where it is: a tray host that comes or
    // goes, and a handle window taken away, each start a burst of re-checks.
    TrayHostChanges& trayHost = TrayHostStatus::changes();
    trayHostConnection_ = connect(&trayHost, &TrayHostChanges::changed, this, [this, poll] {
        scheduleStatusItemReconciliation();
        if (!TrayHostStatus::shared().announcesChanges())
            poll();
    });
    if (!TrayHostStatus::shared().announcesChanges())
        poll();
}

void StatusItemController::stopStatusItemWatchdog()
{
    disconnect(trayHostConnection_);
    if (watchdog_) {
        watchdog_->stop();
        watchdog_->deleteLater();
        watchdog_ = nullptr;
    }
}

void StatusItemController::scheduleStatusItemReconciliation()
{
    qDeleteAll(reconciliationTasks_);
    reconciliationTasks_.clear();
    for (double delay : reconciliationDelays()) {
        auto* task = new QTimer(this);
        task->setSingleShot(true);
        task->setInterval(static_cast<int>(delay * 1000));
        connect(task, &QTimer::timeout, this, [this, task] {
            reconciliationTasks_.removeAll(task);
            task->deleteLater();
            ensureStatusItemAttached();
        });
        reconciliationTasks_.append(task);
        task->start();
    }
}

int StatusItemController::pendingReconciliationCount() const
{
    return static_cast<int>(reconciliationTasks_.size());
}

QRect StatusItemController::statusItemAnchorRect() const
{
    return handle_ ? handle_->anchorRect() : QRect();
}

QRect StatusItemController::statusIconAnchorRect(QScreen* preferredScreen) const
{
    const QRect anchor = statusItemAnchorRect();
    if (anchor.width() > 0 && anchor.height() > 0)
        return anchor;
    const QScreen* screen = preferredScreen ? preferredScreen : QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    return screen ? synthesizedStatusIconAnchorRect(screen) : QRect();
}

QRectF StatusItemController::synthesizedStatusIconAnchorRect(const QRectF& frame, double thickness)
{
    const double t = std::max(thickness, 22.0);
    const double room = frame.width() - t - 6;
    const double inset = room >= 6 ? std::min(room, 240.0) : 6;
    double x = std::max(frame.left() + 6, frame.right() - inset - t);
    x = std::min(x, frame.right() - t - 4);
    // y-up: the frame's top edge is at y + height.
    const double y = frame.y() + frame.height() - t;
    return { x, y, t, t };
}

QRect StatusItemController::synthesizedStatusIconAnchorRect(const QScreen* screen)
{
    const QRectF frameYUp = ScreenCoordinates::fromQt(QRectF(screen->geometry()));
    return ScreenCoordinates::toQt(synthesizedStatusIconAnchorRect(frameYUp, linuxStatusBarThickness)).toRect();
}

void StatusItemController::handleLeftClick()
{
    if (actions_.toggleCapturePanel)
        actions_.toggleCapturePanel(statusItemAnchorRect());
}

void StatusItemController::handleRightClick()
{
    if (actions_.suppressHoverCards)
        actions_.suppressHoverCards(3.0);
    showLegacyContextMenu();
}

std::unique_ptr<QMenu> StatusItemController::makeLegacyContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("QuorlinStatusMenu"));
    menu->installEventFilter(this);
    auto add = [this, &menu](const QString& text, const QKeySequence& shortcut, const std::function<void()>& action) {
        QAction* item = menu->addAction(text);
        if (!shortcut.isEmpty())
            item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, [this, action] {
            statusMenuDidPerformAction_ = true;
            runOnceTheMenuIsGone(action);
        });
    };
    // While a screen recording runs, its two controls come first. They act on the recording in
    // place, as the HUD's buttons do: a stop takes the HUD and the border away as it always does
    // and a pause leaves them showing.
    if (actions_.isScreenRecording && actions_.isScreenRecording()) {
        auto addControl = [this, &menu](const QString& text, const std::function<void()>& action) {
            QAction* item = menu->addAction(text);
            connect(item, &QAction::triggered, this, [this, action] { runOnceTheMenuIsGone(action); });
        };
        const bool paused = actions_.isScreenRecordingPaused && actions_.isScreenRecordingPaused();
        addControl(paused ? L::t(QStringLiteral("녹화 재개"), QStringLiteral("Resume Recording"))
                          : L::t(QStringLiteral("녹화 일시정지"), QStringLiteral("Pause Recording")),
            actions_.togglePauseScreenRecording);
        addControl(L::t(QStringLiteral("녹화 중지"), QStringLiteral("Stop Recording")), actions_.stopScreenRecording);
        menu->addSeparator();
    }
    add(L::t(QStringLiteral("환경설정..."), QStringLiteral("Preferences...")), QKeySequence(QStringLiteral("Ctrl+,")),
        actions_.openPreferences);
    if (actions_.openSessionReplay)
        add(L::t(QStringLiteral("세션 리플레이..."), QStringLiteral("Session Replay...")), QKeySequence(),
            actions_.openSessionReplay);
    if (actions_.toggleLiveShareWindow)
        add(L::t(QStringLiteral("라이브 공유 창"), QStringLiteral("Live Share Window")), QKeySequence(),
            actions_.toggleLiveShareWindow);
    if (actions_.openWebPresentation)
        add(L::t(QStringLiteral("웹 발표 열기..."), QStringLiteral("Open Web Presentation...")), QKeySequence(),
            actions_.openWebPresentation);
    add(L::t(QStringLiteral("업데이트 확인..."), QStringLiteral("Check for Updates...")), QKeySequence(),
        actions_.checkForUpdates);
    menu->addSeparator();
    add(L::t(QStringLiteral("Quorlin 종료"), QStringLiteral("Quit Quorlin")), QKeySequence(QStringLiteral("Ctrl+Q")),
        actions_.quit);
    return menu;
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    // Alt typed at the open menu begins one of our shortcuts (Alt+Shift+Space pauses a recording,
    // Alt+Shift+R stops it), not a menu bar's keyboard navigation, which closes a menu on Alt: the
    // menu stays open and takes the rest of the shortcut too. Closed by the Alt, it let the rest
    // act on the recording or the tools while the teacher was typing at it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt
        && qobject_cast<QMenu*>(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

void StatusItemController::runOnceTheMenuIsGone(const std::function<void()>& command)
{
    if (statusMenuDepth_ > 0)
        pendingMenuCommand_ = command;
    else if (command)
        command();
}

void StatusItemController::beginStatusMenuWindowSuppression()
{
    // A menu opened while one is still closing (a second click on the handle reaches it before the
    // first has returned) adds to what the first took away: the windows come back when the last
    // one closes.
    if (statusMenuDepth_++ == 0) {
        statusMenuDidPerformAction_ = false;
        statusMenuHiddenWindows_.clear();
    }
    if (!actions_.collectObscuringWindows)
        return;
    for (QWidget* window : actions_.collectObscuringWindows()) {
        if (window && window->isVisible()) {
            statusMenuHiddenWindows_.append(window);
            window->hide();
        }
    }
}

void StatusItemController::endStatusMenuWindowSuppression()
{
    if (statusMenuDepth_ > 0 && --statusMenuDepth_ > 0)
        return;
    // Every window the menu took away comes back where it was, whether a command was chosen or
    // not: the command runs after, so what it opens (the preferences, an alert) comes in front.
    const QList<QPointer<QWidget>> taken = std::exchange(statusMenuHiddenWindows_, {});
    for (const QPointer<QWidget>& window : taken) {
        if (window)
            WindowStacker::shared().orderFront(window);
    }
}

void StatusItemController::showLegacyContextMenu()
{
    if (!handle_)
        return;
    if (actions_.suppressHoverCards)
        actions_.suppressHoverCards(3.0);
    beginStatusMenuWindowSuppression();
    std::unique_ptr<QMenu> menu = makeLegacyContextMenu();
    // While it is open the keyboard is the menu's: no tool, drawing or mode key acts.
    WindowRoles::setTakesKeyboard(menu.get(), true);
    if (menuPresenter_) {
        menuPresenter_(*menu);
    } else {
        const QRect anchor = statusIconAnchorRect();
        QPoint at = anchor.isValid() ? anchor.bottomLeft() + QPoint(0, 2) : QCursor::pos();
        if (QScreen* screen = QGuiApplication::screenAt(at)) {
            const QRect area = screen->availableGeometry();
            const QSize size = menu->sizeHint();
            at.setX(std::clamp(at.x(), area.left(), area.right() - size.width()));
            at.setY(std::clamp(at.y(), area.top(), area.bottom() - size.height()));
        }
        menu->exec(at);
    }
    WindowRoles::setTakesKeyboard(menu.get(), false);
    endStatusMenuWindowSuppression();
    if (statusMenuDepth_ == 0) {
        if (const std::function<void()> command = std::exchange(pendingMenuCommand_, {}))
            command();
    }
}
