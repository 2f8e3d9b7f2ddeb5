#include "Input/FakeGlobalInputMonitor.h"

GlobalInputMonitor::StartResult FakeGlobalInputMonitor::start()
{
    if (running)
        return StartResult::alreadyRunning;
    ++startCount;
    running = nextStartResult == StartResult::started;
    return nextStartResult;
}

void FakeGlobalInputMonitor::stop()
{
    if (running)
        ++stopCount;
    running = false;
}

void FakeGlobalInputMonitor::setGrabbedKeys(const QList<GlobalKeyGrab>& grabs)
{
    grabbedKeys = grabs;
    int applied = 0;
    for (const GlobalKeyGrab& grab : grabs) {
        if (heldElsewhere.contains(grab))
            emit grabFailed(grab);
        else
            ++applied;
    }
    emit grabsApplied(applied);
}

void FakeGlobalInputMonitor::pressKey(
    quint16 keyCode, quint32 modifiers, const QString& layoutText, bool isRepeat, quint32 time)
{
    emit keyPressed(GlobalKeyEvent { keyCode, modifiers, layoutText, isRepeat, time });
}

void FakeGlobalInputMonitor::movePointer(const QPoint& nativePosition)
{
    m_pointer = nativePosition;
    if (pointerMovesReportedElsewhere) {
        m_keptPointer = nativePosition;
        return;
    }
    m_lastReported = nativePosition;
    emit pointerMoved(nativePosition);
}

void FakeGlobalInputMonitor::setPointerMovesReportedElsewhere(bool elsewhere)
{
    if (pointerMovesReportedElsewhere == elsewhere)
        return;
    pointerMovesReportedElsewhere = elsewhere;
    ++pointerMovesReportedElsewhereChanges;
    if (elsewhere)
        return;
    const std::optional<QPoint> kept = std::exchange(m_keptPointer, std::nullopt);
    if (kept && kept != m_lastReported)
        movePointer(*kept);
}

std::optional<QPoint> FakeGlobalInputMonitor::readPointerNow()
{
    if (!pointerReadable)
        return std::nullopt;
    ++pointerReads;
    return m_pointer;
}

void FakeGlobalInputMonitor::pressButton(int button, const QPoint& nativePosition)
{
    emit buttonPressed(button, nativePosition);
}

void FakeGlobalInputMonitor::scroll(double vertical, double horizontal, const QPoint& nativePosition)
{
    emit scrolled(vertical, horizontal, nativePosition);
}
