#include "Display/CompositingStatus.h"

#include "Display/FakeCompositingStatus.h"
#include "Display/LinuxCompositingStatus.h"
#include "Platform/PlatformMode.h"

#include <QMutex>

namespace {
QMutex sharedMutex;
std::unique_ptr<CompositingStatus>& sharedInstance()
{
    static std::unique_ptr<CompositingStatus> instance;
    return instance;
}
} // namespace

CompositingStatus& CompositingStatus::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_unique<FakeCompositingStatus>();
        else
            instance = std::make_unique<LinuxCompositingStatus>();
    }
    return *instance;
}

void CompositingStatus::setShared(std::unique_ptr<CompositingStatus> status)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(status);
}
