#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinPlatform/Recognition/FakeTextRecognizer.h>
#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>

#include <QCoreApplication>
#include <QMutex>

#include <optional>

namespace {
QMutex sharedMutex;
std::shared_ptr<TextRecognizer>& sharedInstance()
{
    static std::shared_ptr<TextRecognizer> instance;
    return instance;
}
// Whether the factory made the shared instance, and as a fake: a test that changes the choice gets
// the other kind at the next use (holders of the old one keep it).
std::optional<bool> madeFake;

// Tesseract keeps its word lists in a process-wide cache that static destruction tears down
// before a static recogniser would release them; the shared recogniser therefore goes with the
// application object. Recognitions still running hold their own reference.
void releaseSharedAtExit()
{
    static bool registered = false;
    if (registered || !QCoreApplication::instance())
        return;
    registered = true;
    qAddPostRoutine([] { TextRecognizer::setShared(nullptr); });
}
} // namespace

std::shared_ptr<TextRecognizer> TextRecognizer::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& instance = sharedInstance();
    const bool fakes = Platform::useFakes();
    if (instance && madeFake && *madeFake != fakes)
        instance.reset();
    if (!instance) {
        madeFake = fakes;
        if (fakes)
            instance = std::make_shared<FakeTextRecognizer>();
        else
            instance = std::make_shared<LinuxTextRecognizer>();
        releaseSharedAtExit();
    }
    return instance;
}

void TextRecognizer::setShared(std::shared_ptr<TextRecognizer> recognizer)
{
    QMutexLocker lock(&sharedMutex);
    madeFake.reset();
    sharedInstance() = std::move(recognizer);
}
