#include <QuorlinCaptureKit/Recognition/OCRService.h>
#include <QuorlinPlatform/Recognition/FakeTextRecognizer.h>
#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>

#include "RecognitionAnswer.h"
#include "RecognitionFixtures.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

RecognitionAnswer recognize(const QUrl& url)
{
    RecognitionAnswer answer;
    answer.await([&](auto completion) { OCRService::recognizeText(url, std::move(completion)); });
    return answer;
}

class OCRServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override { TextRecognizer::setShared(nullptr); }

    QUrl savePng(const QImage& image, const QString& name = QStringLiteral("shot.png"))
    {
        const QString path = QDir(folder.path()).filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(OCRServiceTest, ReadsKoreanAndEnglishTextFromAnImageFile)
{
    ASSERT_TRUE(QuorlinTest::hasRecognitionFont()) << "fonts-nanum is missing";
    TextRecognizer::setShared(std::make_shared<LinuxTextRecognizer>());
    const QString line = QStringLiteral("Hello 안녕하세요 123");

    const RecognitionAnswer answer = recognize(savePng(QuorlinTest::renderTextImage({ line })));

    ASSERT_TRUE(answer.arrived);
    EXPECT_EQ(answer.arrivals, 1);
    EXPECT_TRUE(answer.onGuiThread);
    EXPECT_TRUE(answer.afterReturn);
    EXPECT_EQ(answer.text, line);
}

TEST_F(OCRServiceTest, AnswersNothingWhenThereIsNoTextOrNoImage)
{
    TextRecognizer::setShared(std::make_shared<LinuxTextRecognizer>());
    QImage white(800, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QUrl whiteImage = savePng(white);
    const QString notImagePath = QDir(folder.path()).filePath("notes.png");
    QFile notImage(notImagePath);
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("not an image at all");
    notImage.close();

    const struct {
        const char* name;
        QUrl url;
    } cases[] = {
        { "white image", whiteImage },
        { "missing file", QUrl::fromLocalFile(QDir(folder.path()).filePath("missing.png")) },
        { "file that is not an image", QUrl::fromLocalFile(notImagePath) },
        { "address that is not a file", QUrl("https://example.org/shot.png") },
        { "empty address", QUrl() },
    };
    for (const auto& c : cases) {
        const RecognitionAnswer answer = recognize(c.url);
        ASSERT_TRUE(answer.arrived) << c.name;
        EXPECT_EQ(answer.arrivals, 1) << c.name;
        EXPECT_TRUE(answer.onGuiThread) << c.name;
        EXPECT_TRUE(answer.afterReturn) << c.name;
        EXPECT_EQ(answer.text, std::nullopt) << c.name;
    }
}

TEST_F(OCRServiceTest, JoinsTheRecognisedLinesInOrder)
{
    auto fake = std::make_shared<FakeTextRecognizer>();
    TextRecognizer::setShared(fake);
    const QUrl url = savePng(QImage(320, 200, QImage::Format_RGB32));

    const struct {
        const char* name;
        std::optional<QStringList> lines;
        std::optional<QString> text;
    } cases[] = {
        { "three lines", QStringList { "first", "둘째 줄", "third 3" }, QStringLiteral("first\n둘째 줄\nthird 3") },
        { "one line", QStringList { "only" }, QStringLiteral("only") },
        { "no lines", QStringList {}, std::nullopt },
        { "recogniser failed", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        fake->setLines(c.lines);
        const RecognitionAnswer answer = recognize(url);
        ASSERT_TRUE(answer.arrived) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
    }
    const QStringList languages { "ko-KR", "en-US" };
    for (const QStringList& asked : fake->requestedLanguages())
        EXPECT_EQ(asked, languages);
    EXPECT_EQ(fake->requestedImageSizes().value(0), QSize(320, 200));
}

TEST(OCRService, CopyToClipboardReplacesEverythingWithPlainText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* previous = new QMimeData;
    previous->setHtml("<b>old</b>");
    previous->setData("application/x-quorlin-test", "old");
    clipboard->setMimeData(previous);

    OCRService::copyToClipboard(QStringLiteral("인식된 text\nline 2"));

    const QMimeData* now = clipboard->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("인식된 text\nline 2"));
    EXPECT_FALSE(now->hasHtml());
    EXPECT_FALSE(now->hasFormat("application/x-quorlin-test"));
}
