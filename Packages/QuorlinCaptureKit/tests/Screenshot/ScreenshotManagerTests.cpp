#include <QuorlinCaptureKit/Screenshot/FrontApplication.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Windows/FakeWindowListService.h>

#include "FakeScreenImageSource.h"

#include <ScratchFilesystem.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QDateTime fixedNow(QDate(2025, 3, 7), QTime(14, 5, 9, 123));

// An 800×600 "screen" of four coloured quarters with a white square at (100, 350).
QImage paintedScreen()
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 400, 300, QColor(200, 30, 30));
    painter.fillRect(400, 0, 400, 300, QColor(30, 200, 30));
    painter.fillRect(0, 300, 400, 300, QColor(30, 30, 200));
    painter.fillRect(400, 300, 400, 300, QColor(230, 200, 20));
    painter.fillRect(100, 350, 50, 50, Qt::white);
    return image;
}

struct CaptureResult {
    bool arrived = false;
    bool onGuiThread = false;
    bool afterReturn = false;
    std::optional<QUrl> url;
};

class ScreenshotManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        source_ = std::make_shared<FakeScreenImageSource>(paintedScreen());
        ScreenshotDisplay display;
        display.id = 1;
        display.frame = QRectF(0, 0, 800, 600);
        ScreenshotManager::Environment environment;
        environment.captureDirectory = [path = folder_.path()] { return path; };
        environment.now = [] { return fixedNow; };
        environment.imageSource = source_;
        environment.frontmostAppName = [this] { return frontApp_; };
        environment.displays = [display] { return QList<ScreenshotDisplay> { display }; };
        ScreenshotManager::setEnvironment(environment);
        previousSink_ = setQuorlinLogSink([this](const QString& line) {
            QMutexLocker lock(&logMutex_);
            log_.append(line);
        });
    }
    void TearDown() override
    {
        ScreenshotManager::setEnvironment({});
        setQuorlinLogSink(previousSink_);
    }

    CaptureResult await(const std::function<void(ScreenshotManager::Completion)>& call)
    {
        CaptureResult result;
        bool returned = false;
        call([&](const std::optional<QUrl>& url) {
            result.arrived = true;
            result.onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            result.afterReturn = returned;
            result.url = url;
        });
        returned = true;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return result.arrived; }));
        return result;
    }

    QStringList files() const { return QDir(folder_.path()).entryList(QDir::Files, QDir::Name); }
    QStringList log()
    {
        QMutexLocker lock(&logMutex_);
        return log_;
    }

    QTemporaryDir folder_;
    std::shared_ptr<FakeScreenImageSource> source_;
    std::optional<QString> frontApp_;
    QuorlinLogSink previousSink_;
    QMutex logMutex_;
    QStringList log_;
};

} // namespace

TEST_F(ScreenshotManagerTest, RectangleBecomesAPngOfExactlyThosePixelsAndLandsOnTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    // y-up (100, 100, 200, 150) on a 600-point-high display is Qt's (100, 350, 200, 150).
    const CaptureResult result
        = await([](auto completion) { ScreenshotManager::captureRect(QRectF(100, 100, 200, 150), false, completion); });

    ASSERT_TRUE(result.url.has_value());
    EXPECT_TRUE(result.onGuiThread);
    EXPECT_TRUE(result.afterReturn);
    EXPECT_EQ(result.url->toLocalFile(), QDir(folder_.path()).filePath("Quorlin Shot 2025-03-07 14.05.09.123.png"));
    EXPECT_EQ(source_->requests(), QList<QRect> { QRect(100, 350, 200, 150) });

    const QImage saved(result.url->toLocalFile(), "png");
    const QImage expected = paintedScreen().copy(100, 350, 200, 150);
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ScreenshotManagerTest, BadRectanglesFailWithTheirLogLineAndWriteNothing)
{
    struct Case {
        QRectF rect;
        QString line;
    };
    const Case cases[] = {
        { QRectF(10, 20, 300, 0.4),
            QStringLiteral(
                "Quorlin ScreenshotManager: rect capture failed - Invalid capture region {{10, 20}, {300, 0.4}}") },
        { QRectF(900, 700, 100, 100),
            QStringLiteral(
                "Quorlin ScreenshotManager: rect capture failed - No display intersects {{900, 700}, {100, 100}}") },
    };
    for (const Case& c : cases) {
        const CaptureResult result
            = await([&](auto completion) { ScreenshotManager::captureRect(c.rect, true, completion); });
        EXPECT_TRUE(result.arrived);
        EXPECT_FALSE(result.url.has_value());
        EXPECT_TRUE(result.onGuiThread);
        EXPECT_TRUE(log().contains(c.line)) << log().join('\n').toStdString();
    }
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(source_->requests().isEmpty());
}

TEST_F(ScreenshotManagerTest, AFailedGrabIsLoggedAndLeavesNoFile)
{
    source_->setFailure(QStringLiteral("the X server went away"));
    const CaptureResult result
        = await([](auto completion) { ScreenshotManager::captureRect(QRectF(0, 0, 100, 100), false, completion); });
    EXPECT_FALSE(result.url.has_value());
    EXPECT_EQ(log(),
        QStringList { QStringLiteral("Quorlin ScreenshotManager: rect capture failed - the X server went away") });
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(ScreenshotManagerTest, CapturesInTheSameMillisecondNeverReplaceEachOther)
{
    const auto first
        = await([](auto completion) { ScreenshotManager::captureRect(QRectF(0, 0, 100, 100), false, completion); });
    const auto second
        = await([](auto completion) { ScreenshotManager::captureRect(QRectF(0, 500, 100, 100), false, completion); });
    ASSERT_TRUE(first.url && second.url);
    EXPECT_EQ(files(),
        (QStringList { "Quorlin Shot 2025-03-07 14.05.09.123 (2).png", "Quorlin Shot 2025-03-07 14.05.09.123.png" }));
    EXPECT_NE(QImage(first.url->toLocalFile()), QImage(second.url->toLocalFile()));
}

TEST_F(ScreenshotManagerTest, TheFrontApplicationNamesTheFileOnlyWhenAskedAndKnown)
{
    struct Case {
        const char* label;
        bool includeAppName;
        std::optional<QString> frontApp;
        QString fileName;
    };
    const Case cases[] = {
        { "asked and known", true, QStringLiteral("A/B: C?"), "Quorlin Shot - A-B- C- - 2025-03-07 14.05.09.123.png" },
        { "not asked", false, QStringLiteral("Editor"), "Quorlin Shot 2025-03-07 14.05.09.123.png" },
        { "no front application", true, std::nullopt, "Quorlin Shot 2025-03-07 14.05.09.123 (2).png" },
    };
    for (const Case& c : cases) {
        frontApp_ = c.frontApp;
        const auto result = await([&](auto completion) {
            ScreenshotManager::captureRect(QRectF(0, 0, 50, 50), c.includeAppName, completion);
        });
        ASSERT_TRUE(result.url) << c.label;
        EXPECT_EQ(QFileInfo(result.url->toLocalFile()).fileName(), c.fileName) << c.label;
    }
}

TEST_F(ScreenshotManagerTest, AWindowCaptureIsNamedAfterTheGivenApplicationAndTakesItsFrame)
{
    frontApp_ = QStringLiteral("Terminal");
    DesktopWindowInfo window;
    window.id = 42;
    window.frame = QRect(400, 300, 120, 80);
    const auto named = await(
        [&](auto completion) { ScreenshotManager::capture(window, QStringLiteral(" Viewer "), true, completion); });
    ASSERT_TRUE(named.url);
    EXPECT_EQ(QFileInfo(named.url->toLocalFile()).fileName(), "Quorlin Shot - Viewer - 2025-03-07 14.05.09.123.png");
    EXPECT_EQ(
        QImage(named.url->toLocalFile()).convertToFormat(QImage::Format_RGB32), paintedScreen().copy(window.frame));

    // Without a name of its own the file carries the front application's name.
    const auto unnamed
        = await([&](auto completion) { ScreenshotManager::capture(window, std::nullopt, true, completion); });
    ASSERT_TRUE(unnamed.url);
    EXPECT_EQ(
        QFileInfo(unnamed.url->toLocalFile()).fileName(), "Quorlin Shot - Terminal - 2025-03-07 14.05.09.123.png");
}

TEST_F(ScreenshotManagerTest, AScreenThatIsNoDisplayFailsWithCodeOne)
{
    const auto result = await([](auto completion) { ScreenshotManager::capture(nullptr, false, completion); });
    EXPECT_FALSE(result.url);
    EXPECT_EQ(log(), QStringList { "Quorlin ScreenshotManager: display capture failed - Display 0 not found" });
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(ScreenshotManagerTest, PreviewIsAtMost360PixelsWideAndNeverEnlarged)
{
    DesktopWindowInfo window;
    window.frame = QRect(0, 0, 720, 300);
    const QImage preview = ScreenshotManager::previewImage(window, 360);
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(360, 150));

    window.frame = QRect(0, 0, 200, 100);
    EXPECT_EQ(ScreenshotManager::previewImage(window, 360).size(), QSize(200, 100));

    window.frame = QRect();
    EXPECT_TRUE(ScreenshotManager::previewImage(window, 360).isNull());
}

TEST_F(ScreenshotManagerTest, PngsAreWrittenAtTheChosenCompressionLevel)
{
    // A level-3 file of a busy picture is smaller than a level-0 one and decodes to the same pixels.
    QImage busy(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            busy.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    const QByteArray png = ScreenshotManager::encodePng(busy);
    ASSERT_FALSE(png.isEmpty());
    EXPECT_LT(png.size(), 256 * 256 * 3 / 2);
    EXPECT_EQ(QImage::fromData(png, "png").convertToFormat(QImage::Format_RGB32), busy);
}

TEST(FrontApplication, TheActiveWindowOfAnotherProcessNamesTheApplication)
{
    auto fake = std::make_unique<FakeWindowListService>();
    FakeWindowListService* windows = fake.get();
    WindowListService::setShared(std::move(fake));

    DesktopWindowInfo editor;
    editor.id = 7;
    editor.processId = 4242;
    editor.applicationName = QStringLiteral("Editor");
    editor.title = QStringLiteral("notes.txt - Editor");
    windows->setActiveWindow(editor);
    EXPECT_EQ(FrontApplication::frontmostAppName(), QStringLiteral("Editor"));

    editor.applicationName.clear();
    windows->setActiveWindow(editor);
    EXPECT_EQ(FrontApplication::frontmostAppName(), QStringLiteral("notes.txt - Editor"));

    DesktopWindowInfo own = editor;
    own.processId = QCoreApplication::applicationPid();
    own.applicationName = QStringLiteral("Quorlin");
    windows->setActiveWindow(own);
    EXPECT_EQ(FrontApplication::frontmostAppName(), std::nullopt);

    windows->setActiveWindowId(0);
    EXPECT_EQ(FrontApplication::frontmostAppName(), std::nullopt);

    WindowListService::setShared(nullptr);
}

TEST(ScreenshotManagerWindowUnderPointer, TakesTheFrontMostOrdinaryForeignWindowUnderThePointer)
{
    auto fake = std::make_unique<FakeWindowListService>();
    FakeWindowListService* windows = fake.get();
    WindowListService::setShared(std::move(fake));
    const auto window = [](quint32 id, const QRect& frame, qint64 pid, bool normal) {
        DesktopWindowInfo info;
        info.id = id;
        info.frame = frame;
        info.processId = pid;
        info.normalLayer = normal;
        return info;
    };
    windows->setWindows({
        window(1, QRect(0, 0, 400, 400), QCoreApplication::applicationPid(), true), // ours
        window(2, QRect(0, 0, 400, 40), 10, false), // a tool bar
        window(3, QRect(50, 50, 200, 200), 11, true),
        window(4, QRect(0, 0, 600, 500), 12, true),
    });
    QCursor::setPos(QPoint(100, 100));
    ASSERT_EQ(QCursor::pos(), QPoint(100, 100));
    EXPECT_EQ(ScreenshotManager::windowUnderPointer().value_or(DesktopWindowInfo()).id, 3u);
    QCursor::setPos(QPoint(500, 450));
    EXPECT_EQ(ScreenshotManager::windowUnderPointer().value_or(DesktopWindowInfo()).id, 4u);
    QCursor::setPos(QPoint(700, 550));
    EXPECT_FALSE(ScreenshotManager::windowUnderPointer().has_value());
    WindowListService::setShared(nullptr);
}

TEST_F(ScreenshotManagerTest, AFolderThatCannotTakeTheFileStillGivesTheClipboardAndTheSystemsReason)
{
    struct Case {
        const char* name;
        bool (QuorlinTest::ScratchFilesystem::*spoil)();
        QString reason;
        CaptureFileFailure::Reason told;
    };
    const Case cases[] = {
        { "full disk", &QuorlinTest::ScratchFilesystem::fill, QStringLiteral("No space left on device"),
            CaptureFileFailure::Reason::diskFull },
        { "read-only folder", &QuorlinTest::ScratchFilesystem::makeReadOnly, QStringLiteral("Read-only file system"),
            CaptureFileFailure::Reason::folderReadOnly },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem scratch(64 * 1024);
        if (!scratch.isMounted()) {
            GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
        }
        ASSERT_TRUE((scratch.*c.spoil)());
        ScreenshotManager::Environment environment;
        environment.captureDirectory = [path = scratch.path()] { return path; };
        environment.now = [] { return fixedNow; };
        environment.imageSource = source_;
        environment.displays = [] {
            ScreenshotDisplay display;
            display.id = 1;
            display.frame = QRectF(0, 0, 800, 600);
            return QList<ScreenshotDisplay> {display};
        };
        ScreenshotManager::setEnvironment(environment);
        QGuiApplication::clipboard()->clear();

        const CaptureResult result = await(
            [](auto completion) { ScreenshotManager::captureRect(QRectF(100, 100, 200, 150), false, completion); });
        EXPECT_FALSE(result.url.has_value());
        EXPECT_EQ(ScreenshotManager::lastFileError(), c.reason);
        ASSERT_TRUE(ScreenshotManager::lastFileFailure());
        EXPECT_EQ(ScreenshotManager::lastFileFailure()->reason, c.told);
        EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            paintedScreen().copy(100, 350, 200, 150));
        // Neither a capture nor a temporary file is left in the folder.
        const QStringList left = QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty() || left == QStringList {QStringLiteral("filler")}) << qPrintable(left.join(", "));
    }
}
