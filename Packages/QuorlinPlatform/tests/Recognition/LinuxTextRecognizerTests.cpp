#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>

#include "RecognitionFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

const QStringList koreanAndEnglish { QStringLiteral("ko-KR"), QStringLiteral("en-US") };
const QString helloLine = QStringLiteral("Hello 안녕하세요 123");

class LinuxTextRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QuorlinTest::hasRecognitionFont()) << "fonts-nanum is missing"; }
    LinuxTextRecognizer& recognizer() { return m_recognizer; }

private:
    LinuxTextRecognizer m_recognizer;
};

} // namespace

TEST(LinuxTextRecognizer, MapsLanguageTagsToTesseractModels)
{
    const struct {
        QStringList tags;
        QString models;
    } cases[] = {
        { { "ko-KR", "en-US" }, "kor+eng" },
        { { "en-US", "ko-KR" }, "eng+kor" },
        { { "en-US", "en-GB", "ko" }, "eng+kor" },
        { { "km-KH" }, "khm" },
        { { "zh-Hans-CN" }, "chi_sim" },
        { { "zh-Hant-TW" }, "chi_tra" },
        { { "ja_JP", "xx-YY" }, "jpn" },
        { { "xx-YY" }, "" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxTextRecognizer::tesseractLanguages(c.tags), c.models) << c.tags.join(',').toStdString();
}

TEST_F(LinuxTextRecognizerTest, ReadsKoreanAndEnglishOnOneLine)
{
    // Transparent pixels store black: read naively, dark text on them would vanish.
    const struct {
        const char* name;
        int pixelSize;
        QColor text;
        QColor background;
    } cases[] = {
        { "large dark on white", 32, Qt::black, Qt::white },
        { "screen-sized dark on white", 14, Qt::black, Qt::white },
        { "light on a dark theme", 16, QColor(230, 230, 230), QColor(30, 30, 30) },
        { "dark on transparent", 32, Qt::black, Qt::transparent },
    };
    for (const auto& c : cases) {
        const QImage image = QuorlinTest::renderTextImage({ helloLine }, c.pixelSize, c.text, c.background);
        const auto lines = recognizer().recognizeLines(image, koreanAndEnglish);
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(*lines, QStringList { helloLine }) << c.name;
    }
}

TEST_F(LinuxTextRecognizerTest, ReadsEveryLineInReadingOrder)
{
    const QStringList written { QStringLiteral("First line 1"), QStringLiteral("두 번째 줄"),
        QStringLiteral("Third 셋째 3") };
    const auto lines = recognizer().recognizeLines(QuorlinTest::renderTextImage(written), koreanAndEnglish);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, written);
}

namespace {
// The written lines that some line of the reading holds.
QStringList linesRead(const QStringList& written, const QStringList& reading)
{
    QStringList found;
    for (const QString& line : written) {
        if (std::any_of(reading.begin(), reading.end(), [&](const QString& read) { return read.contains(line); }))
            found << line;
    }
    return found;
}
} // namespace

TEST_F(LinuxTextRecognizerTest, ReadsEveryLineOfAScreenPictureThatTheCommandLineReads)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) << "tesseract-ocr is missing";
    const QStringList lesson { QStringLiteral("Hello students 안녕하세요"), QStringLiteral("apple 사과 school 학교"),
        QStringLiteral("Today we learn 오늘 배울 것") };
    const QStringList longer = lesson
        + QStringList { QStringLiteral("Homework 숙제 page 12"), QStringLiteral("질문은 언제든지 하세요 Questions welcome") };
    const struct {
        const char* name;
        QImage picture;
        QStringList written;
        // Every written line, beyond reading as many as the command line.
        bool readsAll;
    } cases[] = {
        { "window, dark on light, 14 px", QuorlinTest::renderWindowShot(lesson, 14), lesson, true },
        { "window, dark on light, 18 px", QuorlinTest::renderWindowShot(lesson, 18), lesson, true },
        { "window, light on dark, 16 px", QuorlinTest::renderWindowShot(lesson, 16, true), lesson, true },
        { "many lines, light on dark, 14 px",
            QuorlinTest::renderTextImage(longer, 14, QColor(235, 235, 235), QColor(25, 25, 25)), longer, false },
        { "one line, 13 px", QuorlinTest::renderTextImage({ helloLine }, 13), { helloLine }, true },
        { "full-HD screen with a side bar", QuorlinTest::renderFullHdScreen(), QuorlinTest::fullHdScreenLines(),
            false },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("screen.png"));
        ASSERT_TRUE(c.picture.save(path, "PNG"));
        const QImage fromFile(path);
        const auto ours = recognizer().recognizeLines(fromFile, koreanAndEnglish);
        ASSERT_TRUE(ours.has_value());
        const QStringList oursRead = linesRead(c.written, *ours);
        // The command line's own page segmentation, and the single uniform block.
        for (const QStringList& arguments : { QStringList {}, QStringList { QStringLiteral("--psm"), QStringLiteral("6") } }) {
            const auto theirs = QuorlinTest::tesseractCommandLineLines(path, arguments);
            ASSERT_TRUE(theirs.has_value()) << arguments.join(' ').toStdString();
            const QStringList theirsRead = linesRead(c.written, *theirs);
            EXPECT_GE(oursRead.size(), theirsRead.size())
                << "the command line (" << arguments.join(' ').toStdString() << ") reads "
                << theirsRead.join(" | ").toStdString() << "; we read " << ours->join(" | ").toStdString();
        }
        if (c.readsAll) {
            EXPECT_EQ(oursRead.join(" | ").toStdString(), c.written.join(" | ").toStdString())
                << "we read " << ours->join(" | ").toStdString();
        }
    }
}

TEST_F(LinuxTextRecognizerTest, ImagesWithoutTextGiveNoLines)
{
    QImage white(640, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    for (const QImage& image : { white, tiny }) {
        const auto lines = recognizer().recognizeLines(image, koreanAndEnglish);
        ASSERT_TRUE(lines.has_value()) << image.width();
        EXPECT_TRUE(lines->isEmpty()) << lines->join('|').toStdString();
    }
}

TEST_F(LinuxTextRecognizerTest, FailsWithoutImageOrKnownLanguage)
{
    EXPECT_FALSE(recognizer().recognizeLines(QImage(), koreanAndEnglish).has_value());
    EXPECT_FALSE(recognizer().recognizeLines(QuorlinTest::renderTextImage({ helloLine }), { "xx-YY" }).has_value());
    EXPECT_FALSE(recognizer().prepare({ "xx-YY" }));
}

TEST_F(LinuxTextRecognizerTest, ConcurrentCallsShareTheEngineSafely)
{
    ASSERT_TRUE(recognizer().prepare(koreanAndEnglish));
    const QImage image = QuorlinTest::renderTextImage({ helloLine });
    std::vector<std::optional<QStringList>> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = recognizer().recognizeLines(image, koreanAndEnglish); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& lines : results) {
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, QStringList { helloLine });
    }
}
