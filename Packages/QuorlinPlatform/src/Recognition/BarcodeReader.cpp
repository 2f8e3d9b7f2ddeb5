#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinPlatform/Recognition/FakeBarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>

#include <QMutex>

namespace {
QMutex sharedMutex;
std::shared_ptr<BarcodeReader>& sharedInstance()
{
    static std::shared_ptr<BarcodeReader> instance;
    return instance;
}
} // namespace

std::shared_ptr<BarcodeReader> BarcodeReader::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    if (!instance) {
        if (Platform::useFakes())
            instance = std::make_shared<FakeBarcodeReader>();
        else
            instance = std::make_shared<LinuxBarcodeReader>();
    }
    return instance;
}

void BarcodeReader::setShared(std::shared_ptr<BarcodeReader> reader)
{
    QMutexLocker lock(&sharedMutex);
    sharedInstance() = std::move(reader);
}
