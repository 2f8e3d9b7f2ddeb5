#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCore/Modal/FileDialogMessage.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Desktop/HomeTrash.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

QImage editorPicture(int width = 120, int height = 80)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 140, 90));
    return image;
}

struct EditorWindowTest : ::testing::Test {
    FakeAnnotationSettings settings;
    QTemporaryDir dir;
    QStringList trashed;
    int closes = 0;
    QString answer; // what the save dialog answers; empty cancels
    QStringList messages; // the message each dialog showed

    void TearDown() override { QuorlinModalRouter::setRunAlert(nullptr); }

    QString capture(const QString& name)
    {
        const QString path = dir.filePath(name);
        editorPicture().save(path);
        return path;
    }
    std::unique_ptr<AnnotationEditorWindow> open(const QString& path, bool temporary)
    {
        auto window = std::make_unique<AnnotationEditorWindow>(path, AnnotationEditorWindow::loadImage(path), settings,
            27, temporary, [this](QFileDialog& panel, QWidget*, std::function<void(int)> completion) {
                messages << FileDialogMessage::shown(panel);
                if (answer.isEmpty()) {
                    completion(QDialog::Rejected);
                    return;
                }
                panel.selectFile(answer);
                completion(QDialog::Accepted);
            });
        window->moveToTrash = [this](const QString& file) {
            trashed << QFileInfo(file).fileName();
            return QFile::remove(file);
        };
        window->onClose = [this] { ++closes; };
        return window;
    }
};

} // namespace

TEST_F(EditorWindowTest, ApplyInOneEditorLeavesTheOtherAlone)
{
    const QString a = capture("a.png");
    auto first = open(a, false);
    auto second = open(a, false);
    for (AnnotationEditorWindow* window : { first.get(), second.get() }) {
        window->model().setTool(AnnotationTool::crop);
        window->canvas()->syncToolChange();
        window->canvas()->setCropRect(QRectF(10, 10, 50, 40));
    }
    emit first->editorView()->applyCropRequested();
    EXPECT_EQ(first->model().imagePixelSize(), QSizeF(50, 40));
    EXPECT_EQ(second->model().imagePixelSize(), QSizeF(120, 80));
    emit first->editorView()->zoomInRequested();
    EXPECT_DOUBLE_EQ(first->canvas()->zoomScale(), 1.25);
    EXPECT_DOUBLE_EQ(second->canvas()->zoomScale(), 1);
}

TEST_F(EditorWindowTest, TheTemporarySourceGoesToTheTrashOnlyWhenDone)
{
    QDir(dir.path()).mkdir("elsewhere");
    QDir(dir.path()).mkdir("real");
    QFile::link(dir.filePath("real"), dir.filePath("linked"));
    enum class How { saveElsewhere, saveOverSource, saveThroughLink, closeUnsaved, failedWrite, quit };
    struct Case {
        const char* label;
        const char* folder;
        const char* name;
        bool temporary;
        How how;
        bool trashed;
        bool closed;
    } cases[] = {
        { "saved elsewhere", "", "Quorlin Shot - 1.png", true, How::saveElsewhere, true, true },
        { "same path", "", "Quorlin Shot - 2.png", true, How::saveOverSource, false, true },
        { "closed unsaved", "", "Quorlin Shot - 3.png", true, How::closeUnsaved, true, true },
        { "from the recents", "", "Quorlin Shot - 4.png", false, How::closeUnsaved, false, true },
        { "from the recents, saved", "", "Quorlin Shot - 5.png", false, How::saveElsewhere, false, true },
        { "annotated copy", "", "Quorlin Shot - Annotated - 6.png", true, How::closeUnsaved, false, true },
        { "not our name", "", "holiday.png", true, How::saveElsewhere, false, true },
        { "through a symlink", "real/", "Quorlin Shot - 7.png", true, How::saveThroughLink, false, true },
        { "failed write", "", "Quorlin Shot - 8.png", true, How::failedWrite, false, false },
        { "quit", "", "Quorlin Shot - 9.png", true, How::quit, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        trashed.clear();
        closes = 0;
        const QString name = QString::fromUtf8(c.name);
        const QString source = capture(QString::fromUtf8(c.folder) + name);
        auto window = open(source, c.temporary);
        window->show();
        switch (c.how) {
        case How::saveElsewhere:
            answer = dir.filePath("elsewhere/" + name + ".jpg");
            break;
        case How::saveOverSource:
            answer = source;
            break;
        case How::saveThroughLink:
            answer = dir.filePath("linked/" + name);
            break;
        case How::failedWrite:
            answer = dir.filePath("missing/out.png");
            break;
        case How::closeUnsaved:
        case How::quit:
            answer.clear();
            break;
        }
        if (c.how == How::quit) {
            window->applicationWillTerminate();
            window->close();
        } else if (c.how == How::closeUnsaved) {
            window->close();
        } else {
            window->showSavePanel();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(trashed.contains(name), c.trashed);
        EXPECT_EQ(QFileInfo::exists(source), !c.trashed);
        EXPECT_EQ(closes, c.closed ? 1 : 0);
        EXPECT_EQ(window->isVisible(), !c.closed);
        if (c.how == How::saveElsewhere) {
            EXPECT_TRUE(QFileInfo::exists(answer));
        }
    }
}

TEST_F(EditorWindowTest, ClosingWithTheRealTrashKeepsTheFileInTheTrash)
{
    const QString source = capture("Quorlin Shot - trash.png");
    auto window = open(source, true);
    // The desktop's trash as the application keeps it, in a data folder of this test's own.
    HomeTrash trash(dir.filePath(QStringLiteral("data")));
    QString inTrash;
    window->moveToTrash = [&](const QString& file) {
        const std::optional<QString> name = trash.moveToTrash(file);
        if (name)
            inTrash = trash.folder() + QStringLiteral("/files/") + *name;
        return name.has_value();
    };
    window->close();
    EXPECT_FALSE(QFileInfo::exists(source));
    ASSERT_FALSE(inTrash.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(inTrash));
    EXPECT_TRUE(QFileInfo::exists(trash.folder() + QStringLiteral("/info/Quorlin Shot - trash.png.trashinfo")));
}

TEST_F(EditorWindowTest, AnUnreadableInsertNamesTheFile)
{
    const QString source = capture("a.png");
    const QString fake = dir.filePath("notes.png");
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some text, not a picture\n");
    }
    QString shown;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        shown = box.text() + QLatin1Char('|') + box.informativeText();
        return QMessageBox::Ok;
    });
    auto window = open(source, false);
    window->importImage(fake);
    EXPECT_EQ(shown, QStringLiteral("Could Not Import Image|Make sure notes.png is a supported image file."));
    EXPECT_TRUE(window->model().items().isEmpty());

    window->importImage(source);
    EXPECT_EQ(window->model().items().size(), 1);
    EXPECT_EQ(window->model().tool(), AnnotationTool::select);
}

TEST_F(EditorWindowTest, TheSaveAndInsertDialogsShowWhatTheyAreFor)
{
    auto window = open(capture("Quorlin Shot - m.png"), false);
    for (int round = 0; round < 2; ++round) {
        messages.clear();
        window->showSavePanel();
        window->showImportImagePanel();
        EXPECT_EQ(messages,
            (QStringList { "Choose where to save and the file format.",
                "Choose an image file to insert on top of the capture." }));
    }
    EXPECT_EQ(closes, 0);
}
