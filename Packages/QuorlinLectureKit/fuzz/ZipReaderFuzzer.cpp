// libFuzzer target for the bundle ZIP reader: arbitrary bytes as an archive. Whatever it accepts
// holds only plain last-component keys within the reader's size limits.
//   build/fuzz/Packages/QuorlinLectureKit/ZipReaderFuzzer Packages/QuorlinLectureKit/fuzz/corpus/zip
#include <QuorlinLectureKit/Bundles/StoredZipArchive.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView archive(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const StoredZipArchive::ReadResult read = StoredZipArchive::readEntries(archive);
    if (read.error) {
        if (!read.entries.isEmpty() || read.error->localizedDescription().isEmpty())
            std::abort();
        return 0;
    }
    qint64 total = 0;
    for (auto entry = read.entries.cbegin(); entry != read.entries.cend(); ++entry) {
        if (entry.key().isEmpty() || entry.key().contains(QLatin1Char('/')) || entry.key() == QLatin1String(".."))
            std::abort();
        if (StoredZipArchive::crc32(entry.value()) != StoredZipArchive::crc32(QByteArray(entry.value())))
            std::abort();
        total += entry.value().size();
    }
    if (total > StoredZipArchive::maximumTotalSize)
        std::abort();
    return 0;
}
