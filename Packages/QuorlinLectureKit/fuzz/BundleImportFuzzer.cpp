// libFuzzer target for session bundle import: arbitrary bytes as a bundle, imported into a
// scratch folder. Nothing may appear anywhere but in that folder, and nothing already there may
// change.
//   build/fuzz/Packages/QuorlinLectureKit/BundleImportFuzzer Packages/QuorlinLectureKit/fuzz/corpus/bundle
#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList everything(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // root/bundle.quorlinsession, root/library/ (the import's folder) with one session of its own,
    // root/outside/ a neighbour that must stay as it is.
    static QTemporaryDir root;
    const QDir dir(root.path());
    dir.mkpath(QStringLiteral("outside"));
    dir.mkpath(QStringLiteral("library"));
    {
        QFile keep(dir.filePath(QStringLiteral("library/x.json")));
        if (!keep.exists() && keep.open(QIODevice::WriteOnly))
            keep.write("keep");
    }
    {
        QFile bundle(dir.filePath(QStringLiteral("bundle.quorlinsession")));
        if (!bundle.open(QIODevice::WriteOnly)
            || bundle.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    QStringList before = everything(root.path());

    const SessionBundleExporter::ImportResult result = SessionBundleExporter::importBundle(
        dir.filePath(QStringLiteral("bundle.quorlinsession")), dir.filePath(QStringLiteral("library")));

    QStringList after = everything(root.path());
    for (const QString& path : before) {
        if (!after.removeOne(path))
            std::abort(); // something that was there is gone
    }
    for (const QString& path : after) {
        if (!path.startsWith(QStringLiteral("library/")) || path.count(QLatin1Char('/')) != 1)
            std::abort(); // written outside the folder
    }
    if (!result.error && !after.contains(QStringLiteral("library/") + QFileInfo(result.sessionJSONPath).fileName()))
        std::abort();
    QFile keep(dir.filePath(QStringLiteral("library/x.json")));
    if (!keep.open(QIODevice::ReadOnly) || keep.readAll() != "keep")
        std::abort();
    // Clean up for the next input.
    for (const QString& path : after)
        QFile::remove(dir.filePath(path));
    return 0;
}
