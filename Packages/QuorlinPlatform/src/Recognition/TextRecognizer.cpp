#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinPlatform/Recognition/FakeTextRecognizer.h>
#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>

#include <QCoreApplication>
#include <QMutex>

namespace {
QMutex sharedMutex;
std::shared_ptr<TextRecognizer>& sharedInstance()
{
    static std::shared_ptr<TextRecognizer> instance;
    return instance;
}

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
    if (!instance) {
        if (Platform::useFakes())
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
    sharedInstance() = std::move(recognizer);
}
