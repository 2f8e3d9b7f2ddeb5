// libFuzzer target for the session JSON reader: whatever decodes must encode and decode back to
// the same record, whatever the direct reader reads, the document reader reads the same, and no
// session read holds a time past what a session may run.
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQUORLIN_FUZZ=ON ...
//   build/…/SessionJSONFuzzer Packages/QuorlinLectureKit/fuzz/corpus/session
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/LectureSessionDirectReader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<LectureSession> session = LectureSession::decoded(bytes);
    if (const std::optional<LectureSession> direct = LectureSessionCoding::decodedDirectly(bytes)) {
        const std::optional<LectureSession> document = LectureSessionCoding::decodedFromDocument(bytes);
        if (!document || !(*document == *direct))
            std::abort();
    }
    if (!session)
        return 0;
    if (LectureSessionCoding::timesOutOfRange(*session))
        std::abort();
    const std::optional<QByteArray> encoded = session->encodedData();
    if (!encoded)
        return 0; // a number the reader took but JSON cannot hold (there is none so far)
    const std::optional<LectureSession> again = LectureSession::decoded(*encoded);
    if (!again || !(*again == *session))
        std::abort();
    return 0;
}
