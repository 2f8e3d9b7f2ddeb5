#pragma once

#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QHash>

// Answers what a test put in `frames`, else the window's own geometry as Qt has it.
class FakeWindowFrameService : public WindowFrameService {
public:
    std::optional<QRect> globalFrame(QWindow* window) override;

    QHash<QWindow*, QRect> frames;
};
