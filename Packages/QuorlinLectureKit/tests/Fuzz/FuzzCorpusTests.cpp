// Every fuzzer's corpus replayed through the same entry the fuzzer calls, in the normal sanitizer
// build: a reader that starts to crash, overrun or break its own checks on an input it once took
// (or on one that once crashed it, kept in the corpus too) fails here without libFuzzer. Each input
// also goes in cut short and with single bytes changed, the damage outside data most often has.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The fuzzers' entries, built into this executable under their own names (see CMakeLists.txt).
extern "C" {
int QuorlinFuzzBookDecoder(const uint8_t* data, size_t size);
int QuorlinFuzzBundleImport(const uint8_t* data, size_t size);
int QuorlinFuzzPresenterNotes(const uint8_t* data, size_t size);
int QuorlinFuzzSessionJSON(const uint8_t* data, size_t size);
int QuorlinFuzzTranscript(const uint8_t* data, size_t size);
int QuorlinFuzzZipReader(const uint8_t* data, size_t size);
}

namespace {

struct Fuzzer {
    const char* name;
    const char* corpus; // folder below fuzz/corpus/
    int (*entry)(const uint8_t*, size_t);
};

const Fuzzer fuzzers[] = {
    { "BookDecoderFuzzer", "book", QuorlinFuzzBookDecoder },
    { "BundleImportFuzzer", "bundle", QuorlinFuzzBundleImport },
    { "PresenterNotesFuzzer", "notes", QuorlinFuzzPresenterNotes },
    { "SessionJSONFuzzer", "session", QuorlinFuzzSessionJSON },
    { "TranscriptFuzzer", "transcript", QuorlinFuzzTranscript },
    { "ZipReaderFuzzer", "zip", QuorlinFuzzZipReader },
};

// The input being replayed, named on stderr when a fuzzer's own check aborts the process.
char currentInput[1024];

void nameInputAndAbort(int signal)
{
    const char prefix[] = "\nFuzz corpus input that aborted: ";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    written = write(STDERR_FILENO, currentInput, strnlen(currentInput, sizeof currentInput));
    written = write(STDERR_FILENO, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void replay(const Fuzzer& fuzzer, const QString& label, const QByteArray& bytes)
{
    std::snprintf(currentInput, sizeof currentInput, "%s", label.toLocal8Bit().constData());
    fuzzer.entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

class FuzzCorpus : public ::testing::TestWithParam<Fuzzer> { };

TEST_P(FuzzCorpus, EveryInputWholeCutShortAndWithChangedBytesPassesTheFuzzersChecks)
{
    const Fuzzer& fuzzer = GetParam();
    const QString folder = QStringLiteral(QUORLIN_SOURCE_DIR "/Packages/QuorlinLectureKit/fuzz/corpus/")
        + QLatin1String(fuzzer.corpus);
    QStringList inputs;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        inputs.append(it.next());
    inputs.sort();
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus for " << fuzzer.name << " in " << folder.toStdString();

    const auto previous = std::signal(SIGABRT, nameInputAndAbort);
    for (const QString& path : inputs) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        replay(fuzzer, path, bytes);
        // Cut short at 32 points and 32 single bytes flipped, spread over the input.
        const qsizetype steps = std::min<qsizetype>(32, bytes.size());
        for (qsizetype step = 0; step < steps; ++step) {
            const qsizetype at = bytes.size() * step / steps;
            replay(fuzzer, path + QStringLiteral(" cut at %1").arg(at), bytes.left(at));
            QByteArray changed = bytes;
            changed[at] = char(changed[at] ^ (0x01 << (step % 8)));
            replay(fuzzer, path + QStringLiteral(" with byte %1 changed").arg(at), changed);
        }
    }
    std::signal(SIGABRT, previous);
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCorpus, ::testing::ValuesIn(fuzzers),
    [](const ::testing::TestParamInfo<Fuzzer>& info) { return std::string(info.param.name); });

} // namespace
