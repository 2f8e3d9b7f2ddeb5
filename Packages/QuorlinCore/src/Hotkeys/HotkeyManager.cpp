#include "Hotkeys/HotkeyManager.h"

#include "Geometry/ScreenCoordinates.h"
#include "Hotkeys/HotkeyRegistry.h"
#include "Logging/QuorlinLog.h"

#include <QuorlinPlatform/Input/GlobalInputMonitor.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>

#include <utility>

static_assert(GlobalInputModifier::ctrl == HotkeyModifiers::commandBit);
static_assert(GlobalInputModifier::shift == HotkeyModifiers::shiftBit);
static_assert(GlobalInputModifier::alt == HotkeyModifiers::optionBit);
static_assert(GlobalInputModifier::super == HotkeyModifiers::controlBit);

namespace {
constexpr quint16 escapeKeyCode = 53;
// How many presses taken by a dialog are remembered: more than the monitor can lag behind.
constexpr qsizetype maxKeysTakenByDialog = 64;

// Root-window pixels to Qt's device-independent global coordinates.
QPointF logicalPoint(const QPoint& native)
{
    return ServerPixels::toGlobal(QPointF(native));
}
} // namespace

HotkeyManager::HotkeyManager(QObject* parent)
    : HotkeyManager(GlobalInputMonitor::create(), HotkeyRegistry::shared(), parent)
{
}

HotkeyManager::HotkeyManager(std::unique_ptr<GlobalInputMonitor> monitor, HotkeyRegistry& registry, QObject* parent)
    : QObject(parent)
    , m_monitor(std::move(monitor))
    , m_registry(registry)
    , m_resolver(registry)
{
    qRegisterMetaType<HotkeyCommand>();
    qRegisterMetaType<HotkeyKeyPress>();
    qRegisterMetaType<GlobalKeyEvent>();
    qRegisterMetaType<GlobalKeyGrab>();
    // The monitor emits on its own thread; automatic connections bring everything to this one.
    connect(m_monitor.get(), &GlobalInputMonitor::keyPressed, this, &HotkeyManager::handleKey);
    connect(m_monitor.get(), &GlobalInputMonitor::pointerMoved, this, &HotkeyManager::handlePointer);
    connect(m_monitor.get(), &GlobalInputMonitor::buttonPressed, this, &HotkeyManager::handleButton);
    connect(m_monitor.get(), &GlobalInputMonitor::grabFailed, this, &HotkeyManager::handleGrabFailed);
    connect(m_monitor.get(), &GlobalInputMonitor::grabsApplied, this, &HotkeyManager::handleGrabsApplied);
    connect(m_monitor.get(), &GlobalInputMonitor::connectionLost, this,
        [] { quorlinLog(QStringLiteral("HotkeyManager: X 연결 끊김")); });
    connect(&m_registry, &HotkeyRegistry::actionsChanged, this, &HotkeyManager::updateGrabs);
    m_ownWindowMovesEnd.setSingleShot(true);
    connect(&m_ownWindowMovesEnd, &QTimer::timeout, this, [this] {
        // Moves came since the timer was set: it waits out the hold from the last one.
        const qint64 left = ownWindowMovesHold - m_lastOwnWindowMove.elapsed();
        if (left > 0)
            m_ownWindowMovesEnd.start(int(left));
        else
            endOwnWindowPointerMoves();
    });
    m_frameReads.setTimerType(Qt::PreciseTimer);
    m_frameReads.setInterval(frameReadInterval);
    connect(&m_frameReads, &QTimer::timeout, this, &HotkeyManager::readFrame);
    updateGrabs();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool HotkeyManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && key->timestamp() != 0)
            m_escapeTakenLocallyAt = static_cast<quint32>(key->timestamp());
        // Qt delivers a press to the window that had the focus when it went down: if that was a
        // dialog or text field of ours, the press is its own whenever the monitor reports it.
        const auto time = static_cast<quint32>(key->timestamp());
        if (time != 0 && modeFlags().keyboardOwnedByDialog && !m_keysTakenByDialog.contains(time)) {
            m_keysTakenByDialog.append(time);
            if (m_keysTakenByDialog.size() > maxKeysTakenByDialog)
                m_keysTakenByDialog.removeFirst();
        }
    }
    return QObject::eventFilter(watched, event);
}

HotkeyManager::~HotkeyManager()
{
    stop();
}

void HotkeyManager::start()
{
    switch (m_monitor->start()) {
    case GlobalInputMonitor::StartResult::started:
    case GlobalInputMonitor::StartResult::alreadyRunning:
        return;
    case GlobalInputMonitor::StartResult::noRawInput:
        quorlinLog(QStringLiteral("HotkeyManager: hid event tap 생성 실패"));
        quorlinLog(QStringLiteral("HotkeyManager: 이벤트 탭 생성 실패 (XInput 2 확인 필요)"));
        return;
    case GlobalInputMonitor::StartResult::noDisplay:
        quorlinLog(QStringLiteral("HotkeyManager: 이벤트 탭 생성 실패 (X 디스플레이 연결 확인 필요)"));
        return;
    }
}

void HotkeyManager::stop()
{
    stopFrameReads();
    m_monitor->stop();
}

void HotkeyManager::restart()
{
    stop();
    start();
}

bool HotkeyManager::isTapHealthy() const
{
    return m_monitor->isRunning();
}

void HotkeyManager::setFlag(bool HotkeyModeFlags::*flag, bool value)
{
    {
        QMutexLocker lock(&m_stateMutex);
        if (m_flags.*flag == value)
            return;
        m_flags.*flag = value;
    }
    // The grabs are recomputed on the manager's own thread.
    if (QThread::currentThread() == thread())
        updateGrabs();
    else
        QMetaObject::invokeMethod(this, &HotkeyManager::updateGrabs, Qt::QueuedConnection);
}

void HotkeyManager::setDrawModeActive(bool active)
{
    setFlag(&HotkeyModeFlags::drawModeActive, active);
}

void HotkeyManager::setTextEditingActive(bool active)
{
    setFlag(&HotkeyModeFlags::textEditingActive, active);
}

void HotkeyManager::setPointerPassthroughActive(bool active)
{
    setFlag(&HotkeyModeFlags::pointerPassthroughActive, active);
}

void HotkeyManager::setPresentationModeActive(bool active)
{
    setFlag(&HotkeyModeFlags::presentationModeActive, active);
}

void HotkeyManager::setExitModeAvailable(bool available)
{
    setFlag(&HotkeyModeFlags::exitModeAvailable, available);
}

void HotkeyManager::setKeyboardOwnedByDialog(bool owned)
{
    setFlag(&HotkeyModeFlags::keyboardOwnedByDialog, owned);
}

void HotkeyManager::setToolKeysOwnedByWindow(bool owned)
{
    setFlag(&HotkeyModeFlags::toolKeysOwnedByWindow, owned);
}

void HotkeyManager::setKeysOwnedByWindow(const QList<HotkeyKeyCombo>& combos)
{
    {
        QMutexLocker lock(&m_stateMutex);
        if (combos == m_keysOwnedByWindow)
            return;
        m_keysOwnedByWindow = combos;
    }
    updateGrabs();
}

QList<HotkeyKeyCombo> HotkeyManager::keysOwnedByWindow() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_keysOwnedByWindow;
}

bool HotkeyManager::isKeyOwnedByWindow(const HotkeyKeyCombo& combo) const
{
    QMutexLocker lock(&m_stateMutex);
    return m_keysOwnedByWindow.contains(combo);
}

void HotkeyManager::setCanvasDisplayID(quint32 displayID)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_canvasDisplayID = displayID;
    }
    applyStillPointerFollowing();
    updateMouseOutsideCanvas();
}

void HotkeyManager::setFollowsStillPointer(bool follows)
{
    m_followsStillPointer = follows;
    applyStillPointerFollowing();
}

void HotkeyManager::applyStillPointerFollowing()
{
    bool canvasOnOneDisplay = false;
    {
        QMutexLocker lock(&m_stateMutex);
        canvasOnOneDisplay = m_canvasDisplayID != 0;
    }
    m_monitor->setFollowsStillPointer(m_followsStillPointer || canvasOnOneDisplay);
}

void HotkeyManager::setDisplayLocator(std::function<quint32(const QPointF&)> locator)
{
    m_displayLocator = std::move(locator);
}

void HotkeyManager::setExtraGrabbedCombos(const QList<HotkeyKeyCombo>& combos)
{
    {
        QMutexLocker lock(&m_stateMutex);
        if (combos == m_extraGrabs)
            return;
        m_extraGrabs = combos;
    }
    updateGrabs();
}

void HotkeyManager::setCommandAvailability(std::function<bool(const HotkeyCommand&)> available)
{
    m_commandAvailable = std::move(available);
    updateGrabs();
}

bool HotkeyManager::isKeyDown(quint16 keyCode) const
{
    return m_monitor->isKeyDown(keyCode);
}

bool HotkeyManager::reportsEveryKeyPress() const
{
    return m_monitor->reportsEveryKeyPress();
}

HotkeyModeFlags HotkeyManager::modeFlags() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_flags;
}

QList<HotkeyKeyCombo> HotkeyManager::swallowedCombos() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_swallowed;
}

void HotkeyManager::updateGrabs()
{
    const HotkeyModeFlags flags = modeFlags();
    QList<HotkeyKeyCombo> combos = m_resolver.swallowedCombos(flags);
    {
        QMutexLocker lock(&m_stateMutex);
        if (!flags.keyboardOwnedByDialog) {
            for (const HotkeyKeyCombo& extra : std::as_const(m_extraGrabs)) {
                if (!combos.contains(extra))
                    combos << extra;
            }
        }
        // A grabbed key never reaches the focused window: the active window's own keys stay free.
        combos.removeIf([this](const HotkeyKeyCombo& combo) { return m_keysOwnedByWindow.contains(combo); });
    }
    // A key is kept from the others only while its command runs here (the extra combinations
    // too: they stand for the same commands).
    if (m_commandAvailable) {
        combos.removeIf([&](const HotkeyKeyCombo& combo) {
            const auto command = m_resolver.resolve(combo.keyCode, combo.modifiers, flags).command;
            return command && !m_commandAvailable(*command);
        });
    }
    {
        QMutexLocker lock(&m_stateMutex);
        if (m_grabsKnown && combos == m_swallowed)
            return;
        m_swallowed = combos;
        m_grabsKnown = true;
    }
    QList<GlobalKeyGrab> grabs;
    grabs.reserve(combos.size());
    for (const HotkeyKeyCombo& combo : combos)
        grabs << GlobalKeyGrab { combo.keyCode, combo.modifiers.rawValue() };
    m_monitor->setGrabbedKeys(grabs);
}

void HotkeyManager::handleKey(const GlobalKeyEvent& event)
{
    const HotkeyModifiers modifiers(event.modifiers);
    const HotkeyKeyCombo combo(event.keyCode, modifiers);
    // A handler may run a nested event loop that delivers the next press: each sees its own time.
    const quint32 outerKeyTime = std::exchange(m_deliveringKeyTime, event.time);
    const auto restoreKeyTime = qScopeGuard([this, outerKeyTime] { m_deliveringKeyTime = outerKeyTime; });
    // Whether it was kept from the others, as the grabs stood when it went down (the command may
    // change them).
    const bool kept = swallowedCombos().contains(combo);
    // Typed into a dialog or text field of ours: no command and no tool path sees it, even when the
    // dialog has closed by the time the monitor's report is read here.
    if (event.time != 0 && m_keysTakenByDialog.contains(event.time)) {
        if (!event.isRepeat) {
            if (const auto caption
                = m_resolver.resolve(event.keyCode, modifiers, modeFlags(), event.layoutText).caption)
                emit keyPress(*caption);
        }
        return;
    }
    bool sentAsHotkey = false;
    if (!event.isRepeat) {
        const HotkeyResolution resolution = m_resolver.resolve(event.keyCode, modifiers, modeFlags(), event.layoutText);
        // The same press already went to a window of ours, which has used it (a text field closed
        // on it, so the flags no longer say it is open).
        const bool takenLocally
            = event.keyCode == escapeKeyCode && event.time != 0 && m_escapeTakenLocallyAt == event.time;
        // A key the active window of ours binds itself is that window's.
        if (resolution.command && !takenLocally && !isKeyOwnedByWindow(combo)) {
            sentAsHotkey = true;
            emit hotkey(*resolution.command);
        }
        if (resolution.caption)
            emit keyPress(*resolution.caption);
    }
    emit keyDown(combo, event.isRepeat, kept, sentAsHotkey);
}

PointerFollower* HotkeyManager::pointerFollower() const
{
    return m_monitor->pointerFollower();
}

void HotkeyManager::handlePointer(const QPoint& nativePosition)
{
    pointerMovedTo(ScreenCoordinates::fromQt(logicalPoint(nativePosition)));
    startFrameReads(nativePosition);
}

void HotkeyManager::setReadsMovesEachFrame(bool reads)
{
    m_readsMovesEachFrame = reads;
    if (!reads)
        stopFrameReads();
}

void HotkeyManager::startFrameReads(const QPoint& native)
{
    // The monitor's report of a pointer that came to rest where the reads left it (when they
    // handed the moves back) is no new move.
    // A window of ours that reports the moves (a drag on a canvas) has them to itself.
    if (!m_readsMovesEachFrame || m_frameReads.isActive() || m_ownWindowMoves || !m_monitor->isRunning()
        || !m_monitor->canReadPointerNow() || m_lastFrameRead == native)
        return;
    m_lastFrameRead = native;
    m_stillFrameReads = 0;
    m_frameReads.start();
    applyMovesElsewhere();
}

void HotkeyManager::readFrame()
{
    if (m_ownWindowMoves) {
        stopFrameReads();
        return;
    }
    const std::optional<QPoint> native = m_monitor->readPointerNow();
    if (!native) {
        // The read failed: the monitor reports the moves itself, and its next report tries again
        // if it still can.
        m_lastFrameRead.reset();
        stopFrameReads();
        return;
    }
    if (*native == m_lastFrameRead) {
        if (++m_stillFrameReads >= frameReadsUntilRest)
            stopFrameReads();
        return;
    }
    m_stillFrameReads = 0;
    m_lastFrameRead = native;
    pointerMovedTo(ScreenCoordinates::fromQt(logicalPoint(*native)));
}

void HotkeyManager::stopFrameReads()
{
    if (!m_frameReads.isActive())
        return;
    m_frameReads.stop();
    applyMovesElsewhere();
}

void HotkeyManager::applyMovesElsewhere()
{
    const bool elsewhere = m_ownWindowMoves || m_frameReads.isActive();
    if (std::exchange(m_movesElsewhere, elsewhere) != elsewhere)
        m_monitor->setPointerMovesReportedElsewhere(elsewhere);
}

void HotkeyManager::reportOwnWindowPointerMove(const QPointF& globalPoint)
{
    if (!std::exchange(m_ownWindowMoves, true))
        applyMovesElsewhere();
    // The timer is set once for a drag, not at each move: restarting a timer costs the event
    // loop more than the move's own work. It looks at the last move when it ends.
    m_lastOwnWindowMove.start();
    if (!m_ownWindowMovesEnd.isActive())
        m_ownWindowMovesEnd.start(ownWindowMovesHold);
    pointerMovedTo(globalPoint);
}

void HotkeyManager::endOwnWindowPointerMoves()
{
    m_ownWindowMovesEnd.stop();
    if (std::exchange(m_ownWindowMoves, false))
        applyMovesElsewhere();
}

void HotkeyManager::pointerMovedTo(const QPointF& globalPoint)
{
    m_lastPointer = globalPoint;
    emit mouseMove(m_lastPointer);
    updateMouseOutsideCanvas();
}

void HotkeyManager::updateMouseOutsideCanvas()
{
    quint32 canvas = 0;
    {
        QMutexLocker lock(&m_stateMutex);
        canvas = m_canvasDisplayID;
    }
    const quint32 under = (canvas != 0 && m_displayLocator) ? m_displayLocator(m_lastPointer) : 0;
    setFlag(&HotkeyModeFlags::mouseOutsideCanvas, canvas != 0 && under != 0 && under != canvas);
}

void HotkeyManager::handleButton(int button, const QPoint& nativePosition)
{
    if (button != 1 && button != 3)
        return;
    emit mouseClick(button == 1, ScreenCoordinates::fromQt(logicalPoint(nativePosition)));
}

void HotkeyManager::handleGrabFailed(const GlobalKeyGrab& grab)
{
    quorlinLog(
        QStringLiteral("HotkeyManager: key grab 실패 key=%1 modifiers=%2").arg(grab.keyCode).arg(grab.modifiers));
    const HotkeyKeyCombo combo(grab.keyCode, HotkeyModifiers(grab.modifiers));
    QMutexLocker lock(&m_stateMutex);
    if (!m_pendingFailedGrabs.contains(combo))
        m_pendingFailedGrabs << combo;
}

void HotkeyManager::handleGrabsApplied()
{
    {
        // The monitor reports a set's failures before the set itself.
        QMutexLocker lock(&m_stateMutex);
        m_failedGrabs = std::exchange(m_pendingFailedGrabs, {});
    }
    // From here the keys are ours (what watches the log, an end-to-end test, presses them now).
    if (m_monitor->isRunning())
        quorlinLog(QStringLiteral("HotkeyManager: key grabs applied"));
    emit grabsChanged();
}

QList<HotkeyKeyCombo> HotkeyManager::failedGrabs() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_failedGrabs;
}
