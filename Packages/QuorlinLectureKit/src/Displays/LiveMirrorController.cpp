#include "Displays/LiveMirrorController.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

LiveMirrorController::LiveMirrorController(
    quint32 presenterID, quint32 sourceID, std::shared_ptr<LiveMirrorBackend> backend)
    : presenterDisplayID_(presenterID)
    , sourceDisplayID_(sourceID)
    , backend_(std::move(backend))
{
}

LiveMirrorController::~LiveMirrorController() = default;

void LiveMirrorController::start()
{
    if (isActive_ || presenterDisplayID_ == sourceDisplayID_)
        return;
    if (backend_ && backend_->startMirror(presenterDisplayID_, sourceDisplayID_)) {
        isActive_ = true;
        return;
    }
    quorlinLog(QStringLiteral("Quorlin LiveMirror: 시스템 미러링 활성화 실패"));
}

void LiveMirrorController::stop()
{
    if (!isActive_)
        return;
    isActive_ = false;
    if (!backend_ || !backend_->stopMirror(presenterDisplayID_))
        quorlinLog(QStringLiteral("Quorlin LiveMirror: 시스템 미러링 해제 실패"));
}

void LiveMirrorController::invalidate()
{
    stop();
}
