#pragma once

#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QHash>
#include <QList>

// Answers what a test put in `frames`, else the window's own geometry as Qt has it.
class FakeWindowFrameService : public WindowFrameService {
public:
    std::optional<QRect> globalFrame(QWindow* window) override;
    // Moves the window through Qt.
    void moveQuietly(QWindow* window, const QPoint& topLeft) override;
    // Moves the window through Qt; the window counts as unheard until resumeNotices().
    void moveUnheard(QWindow* window, const QPoint& topLeft) override;
    // As moveUnheard(): Qt has nothing to flush.
    void moveUnheardWithNextFlush(QWindow* window, const QPoint& topLeft) override;
    void resumeNotices(QWindow* window) override;
    // Counted in `openBatches`; moves go through Qt at once regardless.
    void beginMoveBatch() override { ++openBatches; }
    void endMoveBatch() override { --openBatches; }

    QHash<QWindow*, QRect> frames;
    // The quietly moved windows, in the order of their first move.
    QList<QWindow*> quietWindows;
    // The windows whose notices Qt would not hear now.
    QList<QWindow*> unheardWindows;
    int openBatches = 0;
};
