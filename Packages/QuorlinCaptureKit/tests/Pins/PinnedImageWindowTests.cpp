#include <QuorlinCaptureKit/Pins/PinnedImageWindow.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Display/FakeCompositingStatus.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <FileContents.h>

#include <gtest/gtest.h>

#include <PlatformModeScope.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

QImage pinPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 120, 200));
    painter.fillRect(0, 0, width / 2, height / 2, QColor(240, 200, 10));
    return image;
}

struct PinnedImageTest : ::testing::Test {
    const QuorlinTest::PlatformModeScope fakes { true };
    QTemporaryDir dir;
    QString source;
    QString chosen;
    int dialogResult = QDialog::Accepted;
    QStringList toasts;
    std::unique_ptr<PinnedImageWindow> window;

    void SetUp() override
    {
        source = dir.filePath(QStringLiteral("Quorlin Shot 1.png"));
        ASSERT_TRUE(pinPicture(300, 200).save(source));
        window = make(source);
    }

    std::unique_ptr<PinnedImageWindow> make(const QString& file)
    {
        auto pin = std::make_unique<PinnedImageWindow>(QUrl::fromLocalFile(file), QImage(file), 27,
            PinnedImageWindowLabels::english(), [this](QFileDialog& panel, std::function<void(int)> completion) {
                if (!chosen.isEmpty())
                    panel.selectFile(chosen);
                completion(dialogResult);
            });
        pin->showToast = [this](const QString& text) { toasts << text; };
        return pin;
    }
};

} // namespace

TEST(PinnedImageSize, LongSideAtMost600NeverEnlargedAtLeast120By90)
{
    struct Case {
        QSizeF image;
        QSize window;
    };
    const Case cases[] = {
        { { 1200, 800 }, { 600, 400 } },
        { { 300, 200 }, { 300, 200 } },
        { { 50, 40 }, { 120, 90 } },
        { { 2000, 100 }, { 600, 90 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinnedImageWindow::initialSize(c.image), c.window) << c.image.width() << "x" << c.image.height();
}

TEST_F(PinnedImageTest, MenuOffersFourCommandsAndEscapeCloses)
{
    std::unique_ptr<QMenu> menu(window->makeContextMenu());
    QStringList rows;
    for (QAction* action : menu->actions())
        rows << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(rows, (QStringList { "Copy Image", "Save...", "Extract Text (OCR)", "—", "Close" }));

    int closes = 0;
    window->onClose = [&] { ++closes; };
    window->showWindow();
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
}

// A picture pinned under a compositing manager has see-through margins. When the manager goes they
// are cut away (they would show black), and they come back with it.
TEST_F(PinnedImageTest, TheMarginsFollowACompositingManagerThatGoesAndComesBack)
{
    auto status = std::make_unique<FakeCompositingStatus>();
    FakeCompositingStatus* compositing = status.get();
    CompositingStatus::setShared(std::move(status));
    const std::unique_ptr<PinnedImageWindow> pin = make(source);
    pin->show();
    // Wider than the picture: margins left and right of it.
    pin->resize(600, 200);
    const QPoint margin(590, 100);
    ASSERT_FALSE(pin->imageRect().contains(margin));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(pin->mask().isEmpty());
        compositing->compositing = false;
        CompositingStatus::announceChange();
        EXPECT_FALSE(pin->mask().isEmpty());
        EXPECT_FALSE(pin->mask().contains(margin)) << "the margin still shows";
        EXPECT_TRUE(pin->mask().contains(pin->imageRect().center()));
        compositing->compositing = true;
        CompositingStatus::announceChange();
    }
    EXPECT_TRUE(pin->mask().isEmpty());
    CompositingStatus::setShared(nullptr);
}

TEST_F(PinnedImageTest, TheImageIsFittedInsideWithMargins)
{
    window->resize(600, 200);
    EXPECT_EQ(window->imageRect(), QRect(150, 0, 300, 200));
    EXPECT_EQ(window->closeButton()->geometry(), QRect(6, 6, 18, 18));
}

TEST_F(PinnedImageTest, SaveWritesAWholePngOrSaysItCouldNot)
{
    const QString existing = dir.filePath(QStringLiteral("existing.png"));
    ASSERT_TRUE(pinPicture(10, 10).save(existing));
    const QString jpeg = dir.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(pinPicture(64, 48).save(jpeg, "JPEG"));

    struct Case {
        const char* label;
        QString pinned;
        QString target;
        bool written;
    };
    const Case cases[] = {
        { "a new name", source, dir.filePath(QStringLiteral("copy.png")), true },
        { "a confirmed replacement", source, existing, true },
        { "a folder that is gone", source, dir.filePath(QStringLiteral("gone/copy.png")), false },
        { "a JPEG pin", jpeg, dir.filePath(QStringLiteral("camera.png")), true },
    };
    for (const Case& c : cases) {
        toasts.clear();
        chosen = c.target;
        auto pin = make(c.pinned);
        pin->saveAsCopy();
        const QByteArray written = QuorlinTest::fileContents(c.target);
        if (!c.written) {
            EXPECT_TRUE(written.isEmpty()) << c.label;
            EXPECT_EQ(toasts, QStringList { "Could not save the image" }) << c.label;
            continue;
        }
        EXPECT_TRUE(toasts.isEmpty()) << c.label;
        EXPECT_TRUE(written.startsWith("\x89PNG")) << c.label;
        if (c.pinned == source)
            EXPECT_EQ(written, QuorlinTest::fileContents(source)) << c.label; // the PNG's own bytes
        else
            EXPECT_EQ(QImage::fromData(written).size(), QSize(64, 48)) << c.label;
    }
    EXPECT_EQ(PinnedImageWindow::proposedName(QUrl::fromLocalFile(jpeg)), "camera.png");

    // A cancelled dialog writes nothing.
    dialogResult = QDialog::Rejected;
    chosen = dir.filePath(QStringLiteral("never.png"));
    window->saveAsCopy();
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(PinnedImageTest, ExtractTextCopiesOnlyFoundText)
{
    QStringList copied;
    std::optional<QString> answer = QStringLiteral("Hello");
    QUrl asked;
    window->recognizeText = [&](const QUrl& file, std::function<void(std::optional<QString>)> completion) {
        asked = file;
        completion(answer);
    };
    window->copyText = [&](const QString& text) { copied << text; };
    window->runOCR();
    answer.reset();
    window->runOCR();
    EXPECT_EQ(asked, QUrl::fromLocalFile(source));
    EXPECT_EQ(copied, QStringList { "Hello" });
}
