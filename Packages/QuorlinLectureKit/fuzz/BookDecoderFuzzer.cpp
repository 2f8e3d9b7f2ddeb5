// libFuzzer target for the book file reader: whatever decodes names only plain files and encodes
// and decodes back to the same book.
//   build/fuzz/Packages/QuorlinLectureKit/BookDecoderFuzzer Packages/QuorlinLectureKit/fuzz/corpus/book
#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Sessions/SessionFiles.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<SessionBookStore::Book> book = SessionBookStore::Book::decoded(bytes);
    if (!book)
        return 0;
    for (const QString& file : book->sessionFiles) {
        if (!SessionFiles::isBareFileName(file))
            std::abort();
    }
    if (book->coverImageFile && !SessionFiles::isBareFileName(*book->coverImageFile))
        std::abort();
    const std::optional<SessionBookStore::Book> again = SessionBookStore::Book::decoded(book->encodedData());
    if (!again || !(*again == *book))
        std::abort();
    return 0;
}
