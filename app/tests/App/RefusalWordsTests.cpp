// Every refusal the user reads, in each interface language: whole sentences, reasons included,
// with the real numbers in human units and no English left in the Korean or Khmer text.
#include <QuorlinApp/App/QuorlinApp.h>
#include <QuorlinApp/Lecture/WindowCommands.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Modal/FolderReveal.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Bundles/SessionBundleError.h>
#include <QuorlinLectureKit/Bundles/StoredZipArchive.h>
#include <QuorlinLectureKit/Export/SessionVideoExporter.h>
#include <QuorlinLectureKit/Replay/SessionBooksSection.h>
#include <QuorlinLectureKit/Slides/SlideDeckError.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <functional>

namespace {

struct InterfaceLanguage {
    explicit InterfaceLanguage(AppLanguage language) { setPreferredAppLanguage(language); }
    ~InterfaceLanguage() { setPreferredAppLanguage(AppLanguage::english); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

// Words that stay as they are in every language: units, formats and product names.
const QStringList keptWords { "KB", "MB", "GB", "PDF", "PPT", "PPTX", "Keynote", "LibreOffice", "Impress", "ZIP",
    "Quorlin", "https", "example", "org", "deck", "png", "pptx", "quorlinbook", "Week" };

// The Latin words of a text that are not kept words.
QStringList strayLatinWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList stray;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured();
        if (!keptWords.contains(found))
            stray.append(found);
    }
    return stray;
}

bool hasHangul(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

bool hasKhmer(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x1780 && c.unicode() <= 0x17FF; });
}

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG that says it is width × height pixels and holds none: enough for a reader to refuse it by
// its size, and nothing to decode.
bool writePngHeader(const QString& path, quint32 width, quint32 height)
{
    const auto big = [](quint32 value) {
        QByteArray bytes(4, 0);
        for (int n = 0; n < 4; ++n)
            bytes[n] = char(value >> (24 - 8 * n));
        return bytes;
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return big(quint32(data.size())) + type + data + big(crc32Of(type + data));
    };
    const QByteArray header = big(width) + big(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // One empty compressed stream for its data.
    const QByteArray data("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    const QByteArray png
        = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

QString alertText(const QuorlinAlert& alert)
{
    return alert.title + QLatin1Char('\n') + alert.text;
}

} // namespace

TEST(RefusalWords, EveryRefusalIsAWholeSentenceInTheInterfaceLanguage)
{
    QTemporaryDir dir;
    const QString hugePicture = dir.filePath("huge.png");
    ASSERT_TRUE(writePngHeader(hugePicture, 20000, 20000));
    const struct Case {
        const char* what;
        std::function<QString()> text;
        QString english; // the whole English sentence
        QStringList kept; // what every language shows as it is (names, numbers)
    } cases[] = {
        { "book over the size of a book",
            [] {
                return SessionBooksSection::refusedBookText(
                    { "big.quorlinbook", PlainReasons::largerThan(SessionBookStore::maximumBookFileSize) });
            },
            "\u201Cbig.quorlinbook\u201D could not be read: the file is larger than 4 MB", { "big.quorlinbook", "4 MB" } },
        { "book that is a FIFO",
            [] { return SessionBooksSection::refusedBookText({ "pipe.quorlinbook", RegularFile::notRegularReason() }); },
            "\u201Cpipe.quorlinbook\u201D could not be read: not a regular file", { "pipe.quorlinbook" } },
        { "file that is no book",
            [] { return SessionBooksSection::refusedBookText({ "x.quorlinbook", SessionBookStore::notABookText() }); },
            "\u201Cx.quorlinbook\u201D could not be read: The file is not a book.", { "x.quorlinbook" } },
        { "book of too many sessions", [] { return SessionBookStore::tooManySessionsText(); },
            "This book lists too many sessions to open (at most 1000).", { "1000" } },
        { "books not read at all", [] { return SessionBooksSection::unlistedBooksText(2, 3); },
            "2 more book files could not be read. 3 book files are not listed: at most 1000 files of 64 MB in all "
            "are read.",
            { "2", "3", "1000", "64 MB" } },
        { "damaged bundle", [] { return SessionBundleError::damaged("missing end of central directory").localizedDescription(); },
            "Invalid session bundle: the file is not a session bundle or is damaged", {} },
        { "bundle on a full disk",
            [] { return SessionBundleError::unpackFailure(PlainReasons::ofErrno(ENOSPC)).localizedDescription(); },
            "Bundle unpacking failed: the disk is full", {} },
        { "film on a full disk",
            [] {
                return SessionVideoExporter::ExportError { SessionVideoExporter::ExportError::Kind::writerSetup,
                    PlainReasons::of(SystemFailure::diskFull) }
                    .description();
            },
            "The video could not be made: the disk is full", {} },
        { "empty office deck", [] { return SlideDeckError::emptyFile("talk.pptx").userMessage(); },
            "Unable to open file: The file \u201Ctalk.pptx\u201D is empty (0 bytes).", { "talk.pptx", "0" } },
        { "deck that is a FIFO", [] { return SlideDeckError::notRegularFile("talk.pptx").userMessage(); },
            "Unable to open file: \u201Ctalk.pptx\u201D is not a regular file (it is a folder, a pipe or a device).",
            { "talk.pptx" } },
        { "picture too large for a deck", [] { return SlideDeckError::pictureTooLarge("huge.png").userMessage(); },
            "Unable to open file: The picture \u201Chuge.png\u201D is too large to open. Use a smaller picture.",
            { "huge.png" } },
        { "deck handed over by a later launch",
            [] { return alertText(QuorlinApp::refusedFilesAlert({ "/tmp/talk.pptx" })); },
            "The file cannot be opened\n\u201Ctalk.pptx\u201D: not a regular file (a folder, a pipe or a device).",
            { "talk.pptx" } },
        { "web presentation without a browser",
            [] { return alertText(WindowCommands::noBrowserAlert(QUrl("https://example.org/deck"))); },
            "The web presentation cannot be opened\nNo program on this computer (no web browser) can open "
            "\u201Chttps://example.org/deck\u201D.",
            { "https://example.org/deck" } },
        { "folder no program opens",
            [] { return alertText(FolderReveal::noProgramAlert("/home/teacher/Downloads")); },
            "The folder cannot be opened\nNo program on this computer (no file manager) can open the folder "
            "\u201C/home/teacher/Downloads\u201D.",
            { "/home/teacher/Downloads" } },
        { "picture too large for the editor",
            [&] {
                QString reason;
                EXPECT_TRUE(AnnotationEditorWindow::loadImage(hugePicture, &reason).isNull());
                return alertText(AnnotationEditorWindow::imageFailureAlert(
                    PlainReasons::of(SystemFailure::tooLarge), hugePicture, reason));
            },
            "the file is too large\n\u201Chuge.png\u201D: the picture is too large to open (20000\u00D720000 pixels)",
            { "huge.png", "20000" } },
        { "capture written to a full disk",
            [] { return CaptureFileFailure { CaptureFileFailure::Reason::diskFull, {} }.message(); },
            "Copied to the clipboard only; the file could not be saved: the disk is full", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text().toStdString(), c.english.toStdString());
        for (const AppLanguage language : { AppLanguage::korean, AppLanguage::khmer }) {
            SCOPED_TRACE(rawValue(language).toStdString());
            const InterfaceLanguage scope(language);
            QString text = c.text();
            EXPECT_FALSE(text.contains(QChar(0x2026))) << "cut short: " << text.toStdString();
            for (const QString& kept : c.kept) {
                EXPECT_TRUE(text.contains(kept)) << kept.toStdString() << " missing in " << text.toStdString();
                text.remove(kept);
            }
            EXPECT_EQ(strayLatinWords(text), QStringList()) << text.toStdString();
            EXPECT_TRUE(language == AppLanguage::korean ? hasHangul(text) : hasKhmer(text)) << text.toStdString();
        }
    }
}

TEST(RefusalWords, EverySystemFailureHasPlainWordsInEachLanguage)
{
    const SystemFailure failures[] = { SystemFailure::diskFull, SystemFailure::noPermission, SystemFailure::readOnly,
        SystemFailure::missing, SystemFailure::notRegularFile, SystemFailure::tooLarge, SystemFailure::damaged,
        SystemFailure::unsupported, SystemFailure::outOfMemory, SystemFailure::deviceGone, SystemFailure::busy,
        SystemFailure::other };
    for (const AppLanguage language : { AppLanguage::english, AppLanguage::korean, AppLanguage::khmer }) {
        const InterfaceLanguage scope(language);
        QStringList seen;
        for (const SystemFailure failure : failures) {
            const QString words = PlainReasons::of(failure);
            SCOPED_TRACE(words.toStdString());
            EXPECT_FALSE(words.isEmpty());
            EXPECT_FALSE(seen.contains(words)) << "two kinds read alike";
            seen.append(words);
            if (language == AppLanguage::english)
                EXPECT_FALSE(hasHangul(words) || hasKhmer(words));
            else
                EXPECT_EQ(strayLatinWords(words), QStringList());
        }
    }
    // The system's own numbers never reach the words.
    EXPECT_EQ(PlainReasons::ofErrno(ENOSPC), "the disk is full");
    EXPECT_EQ(PlainReasons::ofErrno(EDQUOT), "the disk is full");
    EXPECT_EQ(PlainReasons::ofErrno(EROFS), "the disk is read-only");
    EXPECT_EQ(PlainReasons::ofErrno(EACCES), "you do not have permission");
    EXPECT_EQ(PlainReasons::ofErrno(ENOENT), "the file or folder is not there");
    EXPECT_EQ(PlainReasons::ofErrno(EISDIR), "not a regular file");
    EXPECT_EQ(PlainReasons::ofLibav(-ENOSPC), "the disk is full");
    EXPECT_EQ(PlainReasons::ofErrno(12345), "a system error occurred");
}

TEST(RefusalWords, SizesAreInHumanUnits)
{
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {
        { 0, "0 bytes" },
        { 1023, "1023 bytes" },
        { 1024, "1 KB" },
        { 1536, "1.5 KB" },
        { 4 * 1024 * 1024, "4 MB" },
        { 70LL * 1024 * 1024, "70 MB" },
        { StoredZipArchive::maximumTotalSize, "2 GB" },
        { 3LL * 1024 * 1024 * 1024 * 1024, "3 TB" },
    };
    for (const auto& size : sizes)
        EXPECT_EQ(PlainReasons::size(size.bytes), size.text) << size.bytes;
    const InterfaceLanguage korean(AppLanguage::korean);
    EXPECT_EQ(PlainReasons::largerThan(4 * 1024 * 1024), "파일이 4 MB보다 큽니다");
    EXPECT_EQ(PlainReasons::size(12), "12바이트");
}
