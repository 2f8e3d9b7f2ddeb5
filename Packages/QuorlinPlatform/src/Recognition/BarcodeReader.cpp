#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinPlatform/Recognition/FakeBarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>

#include <QMutex>

#include <optional>

namespace {
QMutex readerMutex;
std::shared_ptr<BarcodeReader>& sharedReader()
{
    static std::shared_ptr<BarcodeReader> instance;
    return instance;
}
// Whether the factory made the shared instance, and as a fake: a test that changes the choice gets
// the other kind at the next use (holders of the old one keep it).
std::optional<bool> readerMadeFake;
} // namespace

std::shared_ptr<BarcodeReader> BarcodeReader::shared()
{
    QMutexLocker lock(&readerMutex);
    auto& instance = sharedReader();
    const bool fakes = Platform::useFakes();
    if (instance && readerMadeFake && *readerMadeFake != fakes)
        instance.reset();
    if (!instance) {
        readerMadeFake = fakes;
        if (fakes)
            instance = std::make_shared<FakeBarcodeReader>();
        else
            instance = std::make_shared<LinuxBarcodeReader>();
    }
    return instance;
}

void BarcodeReader::setShared(std::shared_ptr<BarcodeReader> reader)
{
    QMutexLocker lock(&readerMutex);
    readerMadeFake.reset();
    sharedReader() = std::move(reader);
}
