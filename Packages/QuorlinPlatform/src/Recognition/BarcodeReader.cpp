#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinPlatform/Recognition/FakeBarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>

#include <QMutex>

#include <optional>

namespace {
QMutex sharedMutex;
std::shared_ptr<BarcodeReader>& sharedInstance()
{
    static std::shared_ptr<BarcodeReader> instance;
    return instance;
}
// Whether the factory made the shared instance, and as a fake: a test that changes the choice gets
// the other kind at the next use (holders of the old one keep it).
std::optional<bool> madeFake;
} // namespace

std::shared_ptr<BarcodeReader> BarcodeReader::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    const bool fakes = Platform::useFakes();
    if (instance && madeFake && *madeFake != fakes)
        instance.reset();
    if (!instance) {
        madeFake = fakes;
        if (fakes)
            instance = std::make_shared<FakeBarcodeReader>();
        else
            instance = std::make_shared<LinuxBarcodeReader>();
    }
    return instance;
}

void BarcodeReader::setShared(std::shared_ptr<BarcodeReader> reader)
{
    QMutexLocker lock(&sharedMutex);
    madeFake.reset();
    sharedInstance() = std::move(reader);
}
