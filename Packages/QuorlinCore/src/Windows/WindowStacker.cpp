#include "Windows/WindowStacker.h"

#include "Logging/QuorlinLog.h"
#include "Windows/KeyboardReturn.h"
#include "Windows/TeacherDisplay.h"
#include "Windows/WindowLevel.h"
#include "Windows/WindowRoles.h"

#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

WindowStacker& WindowStacker::shared()
{
    static WindowStacker* instance = new WindowStacker;
    return *instance;
}

WindowStacker::WindowStacker()
{
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(settleDelayMs);
    connect(&settleTimer_, &QTimer::timeout, this, &WindowStacker::restack);
}

WindowStacker::Entry& WindowStacker::entryFor(QWidget* window)
{
    auto it = entries_.find(window);
    if (it != entries_.end())
        return it->second;
    Entry& entry = entries_[window];
    entry.window = window;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] {
        entries_.erase(window);
        forgetStackOrder();
    });
    return entry;
}

void WindowStacker::setLevel(QWidget* window, int level)
{
    if (!window)
        return;
    Entry& entry = entryFor(window);
    entry.level = level;
    entry.floatingTool = entry.floatingTool || level > WindowLevel::normal;
    forgetStackOrder();
    emit levelChanged(window, level);
    if (window->isVisible()) {
        applyState(entry);
        scheduleRestack();
    }
}

int WindowStacker::level(const QWidget* window) const
{
    const auto it = entries_.find(window);
    return it == entries_.end() ? WindowLevel::normal : it->second.level;
}

void WindowStacker::setOnAllWorkspaces(QWidget* window, bool all)
{
    if (!window)
        return;
    Entry& entry = entryFor(window);
    entry.allWorkspaces = all;
    if (window->isVisible())
        applyState(entry);
}

void WindowStacker::forget(QWidget* window)
{
    if (entries_.erase(window) > 0) {
        window->removeEventFilter(this);
        forgetStackOrder();
    }
}

void WindowStacker::applyState(const Entry& entry)
{
    QWindow* handle = entry.window ? entry.window->windowHandle() : nullptr;
    if (!handle)
        return;
    // Unmanaged windows have no window-manager state: we stack them ourselves.
    if (entry.window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        return;
    auto& service = WindowStackingService::shared();
    service.setKeepAbove(handle, WindowRoles::stackingRank(entry.window, entry.level) > WindowLevel::normal);
    service.setSkipTaskbar(handle, skipsTaskbar(entry));
    if (entry.allWorkspaces)
        service.setOnAllWorkspaces(handle, true);
}

// A window the window manager frames is one the user works in: it stays in the taskbar, where the
// window manager also looks for a window to give the keyboard to when a dialog of ours closes.
bool WindowStacker::skipsTaskbar(const Entry& entry)
{
    return entry.floatingTool && !WindowRoles::isUserWindow(entry.window);
}

void WindowStacker::orderFront(QWidget* window)
{
    if (!window)
        return;
    Entry& entry = entryFor(window);
    entry.frontOrder = nextFrontOrder_++;
    forgetStackOrder();
    if (!window->isVisible()) {
        window->show();
        return;
    }
    // What the stacker leaves to the window manager (an ordinary window, a window the user works in
    // while no lesson surface shows) is raised the ordinary way.
    if (WindowRoles::stackingRank(window, entry.level) <= WindowLevel::normal)
        window->raise();
    applyState(entry);
    restack();
    startSettling();
}

void WindowStacker::orderBackWithinLevel(QWidget* window)
{
    if (!window)
        return;
    Entry& entry = entryFor(window);
    entry.frontOrder = nextBackOrder_--;
    forgetStackOrder();
    if (!window->isVisible())
        return;
    applyState(entry);
    restack();
    startSettling();
}

// Ordered by rank: the level, except that what asks the user lies above every level and toasts
// above the full-display live windows (WindowRoles).
QList<QWidget*> WindowStacker::stackOrder() const
{
    if (stackOrder_)
        return *stackOrder_;
    std::vector<std::pair<int, const Entry*>> visible;
    for (const auto& [key, entry] : entries_) {
        if (!entry.window || !entry.window->isVisible())
            continue;
        const int rank = WindowRoles::stackingRank(entry.window, entry.level);
        if (rank > WindowLevel::normal)
            visible.emplace_back(rank, &entry);
    }
    std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->frontOrder < b.second->frontOrder;
    });
    QList<QWidget*> result;
    for (const auto& [rank, entry] : visible)
        result.append(entry->window.data());
    stackOrder_ = result;
    return result;
}

// A window hidden and shown again quickly can reach the manager before it has finished
// withdrawing the old mapping, which clears the window's state flags after we set them. Each
// restack pass looks at what the server holds and sets again what went missing.
void WindowStacker::reassertStates()
{
    auto& service = WindowStackingService::shared();
    for (const auto& [key, entry] : entries_) {
        if (!entry.window || !entry.window->isVisible()
            || entry.window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            continue;
        QWindow* handle = entry.window->windowHandle();
        if (!handle)
            continue;
        if (service.isKeptAbove(handle) != (WindowRoles::stackingRank(entry.window, entry.level) > WindowLevel::normal)
            || service.isSkippingTaskbar(handle) != skipsTaskbar(entry))
            applyState(entry);
    }
}

void WindowStacker::restack()
{
    reassertStates();
    QList<QWindow*> handles;
    // The tool surfaces below the capture panel's level stay under the desktop's panels, as they
    // stay under the menu bar elsewhere: the tray icon remains within reach while the teacher draws
    // or presents (the audience's surfaces and the live overlays still cover everything).
    int underDesktopPanels = 0;
    for (QWidget* window : stackOrder()) {
        QWindow* handle = window->windowHandle();
        if (!handle)
            continue;
        handles.append(handle);
        if (WindowRoles::stackingRank(window, level(window)) < WindowLevel::capturePanel)
            underDesktopPanels = int(handles.size());
    }
    if (handles.isEmpty())
        return;
    // An open menu or popover of ours lies above all of them: a window shown or ordered front
    // while it is open (a key caption, a toast, a bar coming back) never covers it.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup->isVisible() && popup->windowHandle() && !handles.contains(popup->windowHandle()))
            handles.append(popup->windowHandle());
    }
    // While the window manager is still moving windows we asked it to move, look again later.
    if (WindowStackingService::shared().restack(handles, underDesktopPanels) && settlePasses_ < maximumSettlePasses) {
        ++settlePasses_;
        settleTimer_.start();
    }
}

void WindowStacker::startSettling()
{
    settlePasses_ = 0;
    settleTimer_.start();
}

void WindowStacker::scheduleRestack()
{
    if (restackPending_)
        return;
    restackPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            restackPending_ = false;
            forgetStackOrder();
            restack();
            startSettling();
        },
        Qt::QueuedConnection);
}

QList<QWidget*> WindowStacker::collectModalBlockingWindows(
    const QWidget* excluding, const QList<QWidget*>& exclusions) const
{
    QList<QWidget*> result;
    for (QWidget* window : stackOrder()) {
        if (window != excluding && !exclusions.contains(window))
            result.append(window);
    }
    return result;
}

WindowStacker::LevelRestore WindowStacker::beginModalState(QWidget* presented, const QList<QWidget*>& exclusions)
{
    LevelRestore restore;
    // The keyboard goes back where it came from as the dialog goes: to its parent window, or to the
    // window of ours that had it as the dialog began.
    if (presented) {
        QWidget* opener = presented->parentWidget() ? presented->parentWidget()->window() : QApplication::activeWindow();
        KeyboardReturn::follow(presented, opener);
    }
    for (QWidget* blocker : collectModalBlockingWindows(presented, exclusions)) {
        // Unmanaged windows have no manager layer to leave: the dialog's level puts them under it.
        if (blocker->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            continue;
        restore.saved_.emplace_back(blocker, level(blocker));
        setLevel(blocker, WindowLevel::normal);
    }
    if (presented) {
        setLevel(presented, WindowLevel::quorlinDialogWindow);
        if (presented->isVisible()) {
            orderFront(presented);
            activate(presented);
        }
    }
    return restore;
}

void WindowStacker::activate(QWidget* window)
{
    if (!window)
        return;
    if (WindowRoles::isUserWindow(window) && window != QApplication::activeWindow())
        claimKeyboard(window);
    window->activateWindow();
    if (QWindow* handle = window->windowHandle())
        WindowStackingService::shared().activate(handle);
}

void WindowStacker::giveKeyboardToToolSurface(QWidget* surface)
{
    if (!surface)
        return;
    if (userWindowKeepsKeyboard()) {
        const QWidget* keeper = QApplication::activeWindow() ? QApplication::activeWindow() : keyboardClaim_.data();
        quorlinLog(QStringLiteral("Quorlin: tool surface leaves the keyboard with window=%1")
                       .arg(quorlinQuoted(keeper ? keeper->windowTitle() : QString())));
        return;
    }
    QWindow* handle = surface->windowHandle();
    if (!surface->isVisible() || !handle || !handle->isExposed()) {
        takeKeyboardWhenExposed(surface);
        return;
    }
    if (surfaceAwaitingKeyboard_ == surface)
        dropKeyboardRequest();
    activate(surface);
}

void WindowStacker::dropKeyboardRequest()
{
    if (surfaceAwaitingHandle_)
        surfaceAwaitingHandle_->removeEventFilter(this);
    surfaceAwaitingKeyboard_.clear();
    surfaceAwaitingHandle_.clear();
}

// Qt hands the keyboard to a window asked before it is mapped once the mapping is done, whatever was
// opened in between: the stacker waits for the surface itself and looks again then.
void WindowStacker::takeKeyboardWhenExposed(QWidget* surface)
{
    dropKeyboardRequest();
    surfaceAwaitingKeyboard_ = surface;
    surfaceAwaitingHandle_ = surface->windowHandle();
    if (surfaceAwaitingHandle_)
        surfaceAwaitingHandle_->installEventFilter(this);
    // A native window made anew (or made at last) is the one to wait for.
    surface->installEventFilter(this);
}

bool WindowStacker::userWindowKeepsKeyboard() const
{
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && WindowRoles::isUserWindow(active))
        return true;
    return keyboardClaim_ && keyboardClaim_->isVisible();
}

void WindowStacker::claimKeyboard(QWidget* window)
{
    if (window->testAttribute(Qt::WA_ShowWithoutActivating) || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    keyboardClaim_ = window;
    // Installed once: a second installation only moves the filter to the front.
    window->installEventFilter(this);
}

void WindowStacker::lessonSurfacesChanged()
{
    forgetStackOrder();
    scheduleRestack();
}

bool WindowStacker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == surfaceAwaitingHandle_ && event->type() == QEvent::Expose && surfaceAwaitingHandle_->isExposed()) {
        QPointer<QWidget> surface = surfaceAwaitingKeyboard_;
        dropKeyboardRequest();
        // After the platform has seen the exposure: the window counts as on the screen then.
        QMetaObject::invokeMethod(
            this,
            [this, surface] {
                if (surface && surface->isVisible())
                    giveKeyboardToToolSurface(surface);
            },
            Qt::QueuedConnection);
        return false;
    }
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    if (watched == surfaceAwaitingKeyboard_ && event->type() == QEvent::WinIdChange
        && surfaceAwaitingKeyboard_->windowHandle() != surfaceAwaitingHandle_)
        takeKeyboardWhenExposed(surfaceAwaitingKeyboard_);
    // A surface that goes before it was on the screen asks again when it shows.
    if (watched == surfaceAwaitingKeyboard_ && event->type() == QEvent::Hide)
        dropKeyboardRequest();
    // The window on its way to the keyboard got it, or went away before.
    if (watched == keyboardClaim_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide))
        keyboardClaim_.clear();
    // What the order depends on besides the table: whether a window shows, and its marks (one that
    // asks the user lies above every level).
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide
        || event->type() == QEvent::DynamicPropertyChange)
        forgetStackOrder();
    // A window the user just opened is on its way to the keyboard.
    if (event->type() == QEvent::Show && WindowRoles::isUserWindow(static_cast<QWidget*>(watched)))
        claimKeyboard(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Show) {
        const auto it = entries_.find(static_cast<QWidget*>(watched));
        if (it != entries_.end() && it->second.window && it->second.window->isWindow()) {
            it->second.frontOrder = nextFrontOrder_++;
            applyState(it->second);
            // Qt raises a tool window to the very top as it shows it, and maps it right after this
            // event. One the window manager leaves alone would be mapped there, over an open menu
            // of ours and over the windows of higher levels, until the pass below: it takes its
            // place in the order now, before it maps.
            if (it->second.window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
                restack();
            scheduleRestack();
        }
    }
    return QObject::eventFilter(watched, event);
}

WindowStacker::LevelRestore::LevelRestore(LevelRestore&& other) noexcept
    : saved_(std::move(other.saved_))
{
    other.saved_.clear();
}

WindowStacker::LevelRestore& WindowStacker::LevelRestore::operator=(LevelRestore&& other) noexcept
{
    if (this != &other) {
        restore();
        saved_ = std::move(other.saved_);
        other.saved_.clear();
    }
    return *this;
}

WindowStacker::LevelRestore::~LevelRestore()
{
    restore();
}

void WindowStacker::LevelRestore::restore()
{
    auto saved = std::move(saved_);
    saved_.clear();
    for (const auto& [window, level] : saved) {
        if (window)
            WindowStacker::shared().setLevel(window, level);
    }
}

QList<QWidget*> WindowStacker::LevelRestore::loweredWindows() const
{
    QList<QWidget*> result;
    for (const auto& [window, level] : saved_) {
        if (window)
            result.append(window);
    }
    return result;
}

void WindowStacker::presentCentred(QWidget* window, const QSize& size)
{
    if (!window)
        return;
    TeacherDisplay::centre(window, size);
    window->show();
    orderFront(window);
    activate(window);
}
