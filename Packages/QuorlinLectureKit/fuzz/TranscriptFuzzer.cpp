// libFuzzer target for the transcript reader: whatever decodes must encode and decode back.
#include <QuorlinLectureKit/Sessions/SessionTranscriber.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<SessionTranscriber::Transcript> transcript = SessionTranscriber::decoded(bytes);
    if (!transcript)
        return 0;
    const std::optional<QByteArray> encoded = SessionTranscriber::encoded(*transcript);
    if (!encoded)
        return 0;
    const std::optional<SessionTranscriber::Transcript> again = SessionTranscriber::decoded(*encoded);
    if (!again || !(*again == *transcript))
        std::abort();
    return 0;
}
