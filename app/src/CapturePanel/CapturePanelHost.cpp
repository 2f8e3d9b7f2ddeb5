#include "CapturePanel/CapturePanelHost.h"

#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/CapturePanelSettings.h"
#include "CapturePanel/CapturePanelView.h"
#include "CapturePanel/CapturePanelWindow.h"
#include "StatusItem/StatusItemController.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinPlatform/Input/GlobalInputMonitor.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

void unavailable(const char* command)
{
    quorlinLog(QStringLiteral("Quorlin: panel command unavailable command=%1").arg(QString::fromLatin1(command)));
}

std::optional<QRect> usable(const QRect& rect)
{
    if (rect.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

// Root-window pixels to Qt's device-independent global coordinates.
QPoint logicalPoint(const QPoint& native)
{
    return ServerPixels::toGlobal(QPointF(native)).toPoint();
}

qreal distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

const QList<double>& CapturePanelHost::initialPresentationDelays()
{
    static const QList<double> delays { 0.2, 0.35, 0.65, 1.0, 2.0, 3.5 };
    return delays;
}

CapturePanelHost::StatusItem CapturePanelHost::statusItemOf(StatusItemController& controller)
{
    QPointer<StatusItemController> item(&controller);
    StatusItem access;
    access.ensureAttached = [item] {
        if (item)
            item->ensureStatusItemAttached();
    };
    access.anchorRect = [item](QScreen* screen) { return item ? item->statusIconAnchorRect(screen) : QRect(); };
    access.handleRect = [item] { return item ? item->statusItemAnchorRect() : QRect(); };
    access.showContextMenu = [item] {
        if (item)
            item->showLegacyContextMenu();
    };
    return access;
}

CapturePanelHost::CapturePanelHost(CapturePanelSettings& settings, StatusItem statusItem, Commands commands,
    UpdateChecker* updateChecker, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , statusItem_(std::move(statusItem))
    , commands_(std::move(commands))
    , updateChecker_(updateChecker)
{
    actions_ = makeActions();
}

CapturePanelHost::~CapturePanelHost()
{
    removePanelDismissMonitor();
    // The filter must not see the window's own destruction events: by then it is no longer a
    // panel window, and comparing it with one is an invalid cast.
    if (window_)
        window_->removeEventFilter(this);
    delete window_.data();
}

void CapturePanelHost::schedule(double seconds, std::function<void()> fn)
{
    scheduler_.schedule(seconds, std::move(fn));
}

CapturePanelActions CapturePanelHost::makeActions()
{
    // Each closure holds the host weakly and does nothing once the host is gone.
    QPointer<CapturePanelHost> self(this);
    const auto command = [self](const char* name, auto member) {
        return [self, name, member] {
            if (!self)
                return;
            const auto& fn = self->commands_.*member;
            if (fn)
                fn();
            else
                unavailable(name);
        };
    };
    const auto fileCommand = [self](const char* name, auto member) {
        return [self, name, member](const QString& path) {
            if (!self)
                return;
            const auto& fn = self->commands_.*member;
            if (fn)
                fn(path);
            else
                unavailable(name);
        };
    };

    CapturePanelActions actions;
    actions.captureArea = command("captureScreenshotArea", &Commands::captureScreenshotArea);
    actions.captureFull = command("captureScreenshotFullFromPanel", &Commands::captureScreenshotFullFromPanel);
    actions.captureWindow = command("captureScreenshotWindowFromPanel", &Commands::captureScreenshotWindowFromPanel);
    actions.captureScroll = command("captureScrollArea", &Commands::captureScrollArea);
    actions.toggleRecording = [self] {
        if (!self)
            return;
        if (self->commands_.toggleRecording)
            self->commands_.toggleRecording(true);
        else
            unavailable("toggleRecording");
    };
    actions.togglePauseRecording = command("togglePauseScreenRecording", &Commands::togglePauseScreenRecording);
    actions.toggleVoiceRecording = command("toggleVoiceRecordingFromPanel", &Commands::toggleVoiceRecordingFromPanel);
    actions.togglePauseVoiceRecording
        = command("togglePauseVoiceRecordingFromPanel", &Commands::togglePauseVoiceRecordingFromPanel);
    actions.toggleMode = [self](OverlayMode mode) {
        if (!self)
            return;
        if (self->commands_.toggleMode)
            self->commands_.toggleMode(mode);
        else
            quorlinLog(
                QStringLiteral("Quorlin: panel command unavailable command=toggleMode mode=%1").arg(rawValue(mode)));
    };
    actions.toggleKeyClickBundle = command("toggleKeyClickBundle", &Commands::toggleKeyClickBundle);
    const auto slideDeck = [self](bool startDrawingMode) {
        return [self, startDrawingMode] {
            if (!self)
                return;
            if (self->commands_.openSlideDeck)
                self->commands_.openSlideDeck(startDrawingMode, false);
            else
                unavailable("openSlideDeck");
        };
    };
    actions.openSlideDeck = slideDeck(true);
    actions.openPresentationDeck = slideDeck(false);
    actions.toggleLecturePresentation
        = command("toggleLecturePresentationFromPanel", &Commands::toggleLecturePresentationFromPanel);
    actions.toggleLiveShare = [self] {
        if (!self)
            return;
        self->hideCapturePanel();
        if (self->commands_.toggleLiveShareWindow)
            self->commands_.toggleLiveShareWindow();
        else
            unavailable("toggleLiveShareWindow");
    };
    actions.openPresentationURL = command("openWebPresentationFromPanel", &Commands::openWebPresentationFromPanel);
    actions.openExcalidraw = [self] {
        if (!self)
            return;
        self->hideCapturePanel();
        const QUrl address(QString::fromLatin1(excalidrawAddress));
        if (!address.isValid())
            return;
        if (self->commands_.openURL)
            self->commands_.openURL(address);
        else
            unavailable("openURL");
    };
    actions.openPreferences = command("openPreferences", &Commands::openPreferences);
    actions.openPermissions = command("openFieldPermissionSetup", &Commands::openFieldPermissionSetup);
    actions.showContextMenu = [self] {
        if (!self)
            return;
        self->hideCapturePanel();
        self->schedule(contextMenuDelay, [self] {
            if (self && self->statusItem_.showContextMenu)
                self->statusItem_.showContextMenu();
        });
    };
    actions.quit = [self] {
        if (self && self->commands_.terminate)
            self->commands_.terminate();
        else
            QCoreApplication::quit();
    };
    actions.runOCR = fileCommand("runOCR", &Commands::runOCR);
    actions.pinImage = fileCommand("pinImage", &Commands::pinImage);
    actions.openImageEditor = [self](const QString& path) {
        if (!self)
            return;
        self->hideCapturePanel();
        if (self->commands_.openAnnotationEditor)
            self->commands_.openAnnotationEditor(path, false);
        else
            unavailable("openAnnotationEditor");
    };
    actions.openTrim = fileCommand("openTrim", &Commands::openTrim);
    return actions;
}

QList<CapturePanelPlacement::Screen> CapturePanelHost::screens() const
{
    QList<CapturePanelPlacement::Screen> list;
    for (const QScreen* screen : QGuiApplication::screens())
        list.append({ screen->geometry(), screen->availableGeometry() });
    return list;
}

QPoint CapturePanelHost::capturePanelOrigin(const QRect& anchor) const
{
    const QSize size = window_ ? window_->size() : QSize(CapturePanelPlacement::panelWidth, 720);
    const QList<QScreen*> all = QGuiApplication::screens();
    const int primary = static_cast<int>(all.indexOf(QGuiApplication::primaryScreen()));
    return CapturePanelPlacement::originBelow(size, anchor, screens(), primary);
}

QScreen* CapturePanelHost::preferredStatusIconScreenForUserLaunch() const
{
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    if (statusItem_.handleRect) {
        if (const auto handle = usable(statusItem_.handleRect())) {
            if (QScreen* screen = QGuiApplication::screenAt(handle->center()))
                return screen;
        }
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen*> all = QGuiApplication::screens();
    return all.isEmpty() ? nullptr : all.first();
}

void CapturePanelHost::createPanel()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const int height = CapturePanelPlacement::panelHeight(
        primary ? std::optional<int>(primary->availableGeometry().height()) : std::nullopt);

    CapturePanelView::Sources sources;
    QPointer<UpdateChecker> checker = updateChecker_;
    sources.hasAvailableUpdate = [checker] { return checker && checker->hasAvailableUpdate(); };
    sources.openAvailableUpdateOrCheck = [checker] {
        if (checker)
            checker->openAvailableUpdateOrCheck();
    };
    sources.refreshRecents = commands_.refreshRecents;
    sources.recents = recents_.data();
    // The device lists are ready before any of the panel's menus opens.
    sources.deviceCache = &DeviceDiscoveryCache::shared();

    window_ = new CapturePanelWindow();
    // The view is 400 wide inside a 404-wide window, 2 points clear on each side.
    auto* frame = new QWidget();
    frame->setObjectName(QStringLiteral("CapturePanelHostingView"));
    frame->setAttribute(Qt::WA_TranslucentBackground);
    view_ = new CapturePanelView(settings_, actions_, sources, frame);
    window_->setContentWidget(frame);
    if (checker)
        connect(checker, &UpdateChecker::availableReleaseChanged, view_, &CapturePanelView::refreshUpdateState);
    resizePanel(height);
    if (primary) {
        const QRect area = primary->availableGeometry();
        window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
    window_->installEventFilter(this);
}

void CapturePanelHost::resizePanel(int height)
{
    if (!window_)
        return;
    window_->resize(CapturePanelPlacement::panelWidth, height);
    if (view_) {
        const int viewHeight = std::min(height, CapturePanelView::panelHeight);
        view_->setGeometry((CapturePanelPlacement::panelWidth - CapturePanelView::panelWidth) / 2, 0,
            CapturePanelView::panelWidth, viewHeight);
    }
}

bool CapturePanelHost::showCapturePanel(
    bool bringAppForward, bool anchorToStatusItem, std::optional<QRect> anchorRectOnScreen)
{
    if (statusItem_.ensureAttached)
        statusItem_.ensureAttached();
    if (!window_)
        createPanel();
    if (!window_)
        return false;

    QScreen* preferred = preferredStatusIconScreenForUserLaunch();
    std::optional<QRect> anchor = anchorRectOnScreen ? usable(*anchorRectOnScreen) : std::nullopt;
    if (!anchor && !anchorRectOnScreen && anchorToStatusItem && statusItem_.anchorRect)
        anchor = usable(statusItem_.anchorRect(preferred));

    QScreen* target = nullptr;
    if (anchor) {
        if (const auto index = CapturePanelPlacement::screenContaining(*anchor, screens()))
            target = QGuiApplication::screens().value(*index);
    }
    if (!target)
        target = preferred ? preferred : window_->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();

    const int height = CapturePanelPlacement::panelHeight(
        target ? std::optional<int>(target->availableGeometry().height()) : std::nullopt);
    if (std::abs(window_->width() - CapturePanelPlacement::panelWidth) > 0.5
        || std::abs(window_->height() - height) > 0.5)
        resizePanel(height);

    snapsSinceShow_ = 0;
    if (anchor) {
        lastAnchor_ = anchor;
        moveCapturePanel(capturePanelOrigin(*anchor));
    } else if (target) {
        moveCapturePanel(CapturePanelPlacement::centredBelowTop(window_->size(), target->availableGeometry()));
    }

    if (commands_.refreshRecents)
        commands_.refreshRecents();
    // Linux has no activation policy to raise: bringing the application forward is activating
    // the panel, which ordering it front does in every case.
    Q_UNUSED(bringAppForward);
    window_->orderFrontAndMakeKey();
    installPanelDismissMonitor(anchorToStatusItem ? statusItemGracePeriod : anchoredGracePeriod);
    return true;
}

void CapturePanelHost::hideCapturePanel()
{
    // The user has moved on (a capture started, the panel dismissed) before the launch's panel
    // came: it does not come later over what they are doing, nor does a notice that it is ready.
    if (!hasPresentedInitialCapturePanel_)
        settleInitialPresentation(!isCapturePanelVisible());
    CapturePanelHoverCard::hide();
    ++snapGeneration_;
    snapPending_ = false;
    if (window_)
        window_->orderOut();
    removePanelDismissMonitor();
    panelDismissNotBefore_.reset();
}

bool CapturePanelHost::isCapturePanelVisible() const
{
    return window_ && window_->isVisible();
}

void CapturePanelHost::toggleCapturePanel(std::optional<QRect> anchorRectOnScreen)
{
    const std::optional<QRect> rect = anchorRectOnScreen ? usable(*anchorRectOnScreen) : std::nullopt;
    if (isCapturePanelVisible()) {
        if (rect && lastAnchor_ && distance(QRectF(*rect).center(), QRectF(*lastAnchor_).center()) > 2) {
            showCapturePanel(false, false, rect);
            return;
        }
        hideCapturePanel();
        return;
    }
    showCapturePanel(false, !rect.has_value(), rect);
}

void CapturePanelHost::moveCapturePanel(const QPoint& origin)
{
    if (!window_)
        return;
    ++snapGeneration_;
    snapPending_ = false;
    isPositioningCapturePanel_ = true;
    window_->move(origin);
    // The notch points at the handle the panel hangs from, also when the panel keeps inside the
    // screen's edge instead of centring under it.
    if (auto* view = window_->findChild<CapturePanelView*>()) {
        const int viewX = view->mapTo(window_.data(), QPoint(0, 0)).x();
        view->setNotchX(
            lastAnchor_ ? std::optional<qreal>(lastAnchor_->center().x() + 0.5 - origin.x() - viewX) : std::nullopt);
    }
    QPointer<CapturePanelHost> self(this);
    schedule(0, [self] {
        if (self)
            self->isPositioningCapturePanel_ = false;
    });
}

void CapturePanelHost::scheduleCapturePanelMagnetSnap()
{
    if (isPositioningCapturePanel_ || !isCapturePanelVisible() || !lastAnchor_)
        return;
    const quint64 generation = ++snapGeneration_;
    snapPending_ = true;
    schedule(magnetSnapDelay, [this, generation] {
        if (generation != snapGeneration_)
            return;
        snapPending_ = false;
        if (isPositioningCapturePanel_ || !isCapturePanelVisible() || !lastAnchor_)
            return;
        const QPoint anchored = capturePanelOrigin(*lastAnchor_);
        const qreal away = distance(window_->pos(), anchored);
        // A window manager that insists on its own place would otherwise be fought for ever.
        if (away > 0.5 && away <= magnetSnapDistance && snapsSinceShow_ < maximumSnapsPerShow) {
            ++snapsSinceShow_;
            moveCapturePanel(anchored);
        }
    });
}

void CapturePanelHost::installPanelDismissMonitor(double gracePeriod)
{
    removePanelDismissMonitor();
    ++dismissGeneration_;
    if (gracePeriod > 0)
        panelDismissNotBefore_ = MediaClock::now() + gracePeriod;
    else
        panelDismissNotBefore_.reset();

    // Clicks inside the application: every press passes through the host on its way.
    qApp->installEventFilter(this);
    localWatch_ = true;
    // Clicks anywhere else on the desktop.
    QPointer<CapturePanelHost> self(this);
    const auto onMouseDown = [self](const QPoint& position) {
        if (self)
            self->handleDismissMouseDown(position);
    };
    stopGlobalWatch_ = mouseDownWatcher_ ? mouseDownWatcher_(onMouseDown) : watchDesktopMouseDowns(onMouseDown);
}

std::function<void()> CapturePanelHost::watchDesktopMouseDowns(std::function<void(const QPoint&)> onMouseDown)
{
    if (!globalMonitor_)
        globalMonitor_ = GlobalInputMonitor::create();
    const GlobalInputMonitor::StartResult started = globalMonitor_->start();
    if (started != GlobalInputMonitor::StartResult::started
        && started != GlobalInputMonitor::StartResult::alreadyRunning) {
        deactivationWatch_ = true;
        return [this] { deactivationWatch_ = false; };
    }
    // The monitor reports from its own thread; the connection brings each click to this one.
    const QMetaObject::Connection connection = connect(globalMonitor_.get(), &GlobalInputMonitor::buttonPressed, this,
        [onMouseDown](int button, const QPoint& nativePosition) {
            if (button == 1 || button == 3)
                onMouseDown(logicalPoint(nativePosition));
        });
    return [this, connection] {
        disconnect(connection);
        if (globalMonitor_)
            globalMonitor_->stop();
    };
}

void CapturePanelHost::removePanelDismissMonitor()
{
    if (localWatch_) {
        qApp->removeEventFilter(this);
        localWatch_ = false;
    }
    if (stopGlobalWatch_) {
        auto stop = std::exchange(stopGlobalWatch_, nullptr);
        stop();
    }
}

void CapturePanelHost::handleDismissMouseDown(const QPoint& globalPosition)
{
    if (!isCapturePanelVisible())
        return;
    if (panelDismissNotBefore_ && MediaClock::now() < *panelDismissNotBefore_)
        return;
    if (window_->frameGeometry().contains(globalPosition))
        return;
    const quint64 generation = dismissGeneration_;
    QPointer<CapturePanelHost> self(this);
    schedule(0, [self, generation] {
        if (self && self->dismissGeneration_ == generation)
            self->hideCapturePanel();
    });
}

bool CapturePanelHost::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (!localWatch_ || !watched->isWidgetType())
            break;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            handleDismissMouseDown(mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::KeyPress: {
        // Escape closes the panel, as it closes every popover.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && watched->isWidgetType() && window_
            && static_cast<QWidget*>(watched)->window() == window_.data() && isCapturePanelVisible()) {
            hideCapturePanel();
            return true;
        }
        break;
    }
    case QEvent::WindowDeactivate:
        if (watched == window_ && localWatch_ && deactivationWatch_)
            handleDismissMouseDown(QCursor::pos());
        break;
    case QEvent::Move:
        if (watched == window_)
            scheduleCapturePanelMagnetSnap();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CapturePanelHost::scheduleInitialCapturePanelPresentation()
{
    QScreen* screen = preferredStatusIconScreenForUserLaunch();
    const QString screenName = screen ? screen->name() : QString();
    for (const double delay : initialPresentationDelays()) {
        QPointer<CapturePanelHost> self(this);
        schedule(delay, [self, screenName] {
            if (self)
                self->runInitialPresentationAttempt(screenName);
        });
    }
}

void CapturePanelHost::runInitialPresentationAttempt(const QString& screenName)
{
    if (hasPresentedInitialCapturePanel_)
        return;
    QScreen* screen = nullptr;
    if (!screenName.isEmpty()) {
        for (QScreen* candidate : QGuiApplication::screens()) {
            if (candidate->name() == screenName)
                screen = candidate;
        }
    }
    if (statusItem_.ensureAttached)
        statusItem_.ensureAttached();
    // The user already works in a window of ours (a session handed over by a second launch, a
    // dialog): the launch's panel does not come over it, as it does not once they have moved on.
    if (isCapturePanelVisible() || WindowRoles::userWindowShown(window_.data())) {
        settleInitialPresentation(!isCapturePanelVisible());
        return;
    }
    const std::optional<QRect> anchor = statusItem_.anchorRect ? usable(statusItem_.anchorRect(screen)) : std::nullopt;
    if (!anchor)
        return;
    if (showCapturePanel(true, false, anchor))
        settleInitialPresentation(false);
}

void CapturePanelHost::settleInitialPresentation(bool stayedAway)
{
    hasPresentedInitialCapturePanel_ = true;
    initialCapturePanelStayedAway_ = stayedAway;
    emit initialCapturePanelPresented();
}

bool CapturePanelHost::applicationShouldHandleReopen()
{
    QScreen* preferred = preferredStatusIconScreenForUserLaunch();
    if (statusItem_.ensureAttached)
        statusItem_.ensureAttached();
    if (isCapturePanelVisible())
        return false;
    if (statusItem_.anchorRect) {
        if (const auto rect = usable(statusItem_.anchorRect(preferred))) {
            if (showCapturePanel(true, false, rect))
                return false;
        }
    }
    showCapturePanel(true, true, std::nullopt);
    return false;
}
