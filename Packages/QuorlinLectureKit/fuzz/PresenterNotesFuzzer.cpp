// libFuzzer target for the PowerPoint notes reader: arbitrary bytes as a .pptx package.
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQUORLIN_BUILD_FUZZERS=ON ...
//   build/…/PresenterNotesFuzzer -max_len=200000 corpus/
#include <QuorlinLectureKit/Slides/PresenterNotesReader.h>

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer package(&bytes);
    package.open(QIODevice::ReadOnly);
    PresenterNotesReader::extractPPTXNotes(package);
    PresenterNotesReader::parseNotesXML(bytes);
    return 0;
}
