#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationImageWriter.h>

#include <FileContents.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QTemporaryDir>

#include <gif_lib.h>

namespace {

QImage filled(int width, int height, const QColor& color = QColor(40, 90, 160))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

AnnotationItem rectItem(double x)
{
    AnnotationItem item;
    item.shape = AnnotationShapes::Rect { QRectF(x, 10, 20, 20) };
    item.color = Qt::red;
    return item;
}

struct AnnotationModelTest : ::testing::Test {
    FakeAnnotationSettings settings;
    QTemporaryDir dir;
    std::unique_ptr<AnnotationEditorModel> make(int width = 1000, int height = 800)
    {
        return std::make_unique<AnnotationEditorModel>(
            dir.filePath(QStringLiteral("Quorlin Shot - 1.png")), filled(width, height), settings);
    }
};

} // namespace

TEST_F(AnnotationModelTest, CreationReadsTheStyleAndWritesEachValueBackOnce)
{
    settings.tool = AnnotationTool::blur;
    settings.color = Qt::blue;
    settings.lineWidth = 8;
    auto model = make();
    EXPECT_EQ(model->tool(), AnnotationTool::blur);
    EXPECT_EQ(model->color(), QColor(Qt::blue));
    EXPECT_EQ(model->lineWidth(), 8);
    EXPECT_EQ(settings.writes, (QStringList { "tool", "color", "lineWidth", "fontSize", "blurRadius" }));
    model->setFontSize(28);
    EXPECT_EQ(settings.fontSize, 28);
    model->setShapeFilled(true);
    EXPECT_EQ(settings.writes.size(), 6); // fill is not remembered
}

TEST_F(AnnotationModelTest, InsertedPicturesAreHalvedAtMostCentredAndSelected)
{
    struct Case {
        QSize background;
        QSize picture;
        QRectF frame;
    } cases[] = {
        { { 1000, 800 }, { 4000, 3000 }, QRectF(250, 212.5, 500, 375) },
        { { 1000, 800 }, { 100, 50 }, QRectF(450, 375, 100, 50) },
        { { 1, 1 }, { 300, 200 }, QRectF(0, 0, 1, 1) },
    };
    for (const Case& c : cases) {
        auto model = make(c.background.width(), c.background.height());
        model->addItem(rectItem(0));
        model->undo();
        model->addImportedImage(filled(c.picture.width(), c.picture.height()));
        ASSERT_EQ(model->items().size(), 1);
        const auto& image = std::get<AnnotationShapes::Image>(model->items().last().shape);
        EXPECT_NEAR(image.frame.x(), c.frame.x(), 1e-9);
        EXPECT_NEAR(image.frame.y(), c.frame.y(), 1e-9);
        EXPECT_NEAR(image.frame.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(image.frame.height(), c.frame.height(), 1e-9);
        EXPECT_EQ(model->selectedIndex(), 0);
        EXPECT_EQ(model->tool(), AnnotationTool::select);
        EXPECT_EQ(settings.tool, AnnotationTool::select);
        EXPECT_TRUE(model->redoStack().isEmpty());
    }
    auto model = make();
    model->addImportedImage(QImage());
    EXPECT_TRUE(model->items().isEmpty());
}

TEST_F(AnnotationModelTest, UndoAndRedoMoveOnlyTheTail)
{
    auto model = make();
    model->undo();
    model->redo();
    EXPECT_TRUE(model->items().isEmpty());
    const AnnotationItem a = rectItem(1), b = rectItem(2), c = rectItem(3), d = rectItem(4);
    for (const AnnotationItem& item : { a, b, c })
        model->addItem(item);
    model->undo();
    model->undo();
    model->redo();
    ASSERT_EQ(model->items().size(), 2);
    EXPECT_EQ(model->items().at(1).id, b.id);
    ASSERT_EQ(model->redoStack().size(), 1);
    EXPECT_EQ(model->redoStack().at(0).id, c.id);
    model->addItem(d);
    EXPECT_TRUE(model->redoStack().isEmpty());
    model->redo();
    EXPECT_EQ(model->items().size(), 3);
    EXPECT_EQ(model->items().last().id, d.id);
}

TEST_F(AnnotationModelTest, CropClipsToTheImageAndMovesEveryItem)
{
    auto model = make();
    model->addItem(rectItem(100));
    const quint64 generation = model->backgroundGeneration();
    model->applyCrop(QRectF(-50, 100, 300, 2000));
    EXPECT_EQ(model->imagePixelSize(), QSizeF(250, 700));
    EXPECT_EQ(model->backgroundImage().size(), QSize(250, 700));
    EXPECT_GT(model->backgroundGeneration(), generation);
    EXPECT_EQ(std::get<AnnotationShapes::Rect>(model->items().at(0).shape).frame, QRectF(100, -90, 20, 20));

    model->applyCrop(QRectF(5000, 5000, 10, 10));
    EXPECT_EQ(model->imagePixelSize(), QSizeF(250, 700));
}

// A mistaken crop is not final: undo brings back the background and every item where it was,
// redo crops again, and the steps interleave with additions in the order they were made.
TEST_F(AnnotationModelTest, CropsAreUndoneAndRedoneInTurnWithAdditions)
{
    auto model = make(1000, 800);
    const QImage original = model->backgroundImage();
    const AnnotationItem a = rectItem(100), b = rectItem(700);
    model->addItem(a);
    model->addItem(b);
    auto framesOf = [](const AnnotationEditorModel& m) {
        QList<QRectF> frames;
        for (const AnnotationItem& item : m.items())
            frames << std::get<AnnotationShapes::Rect>(item.shape).frame;
        return frames;
    };
    const QList<QRectF> drawn = framesOf(*model);
    // A sliver far from both items, fractional as a dragged frame is.
    model->applyCrop(QRectF(400.5, 300.25, 6, 8));
    ASSERT_EQ(model->imagePixelSize(), QSizeF(7, 9));
    const QList<QRectF> cropped = framesOf(*model);
    ASSERT_EQ(cropped.size(), 2) << "items outside the crop stay in the list";
    const AnnotationItem c = rectItem(3);
    model->addItem(c);

    struct Step {
        const char* action;
        QSizeF size;
        int items;
    } steps[] = {
        { "undo", { 7, 9 }, 2 }, // c goes
        { "undo", { 1000, 800 }, 2 }, // the crop goes
        { "undo", { 1000, 800 }, 1 }, // b goes
        { "redo", { 1000, 800 }, 2 },
        { "redo", { 7, 9 }, 2 },
        { "redo", { 7, 9 }, 3 },
        { "redo", { 7, 9 }, 3 }, // nothing left to redo
        { "undo", { 7, 9 }, 2 },
        { "undo", { 1000, 800 }, 2 },
    };
    for (const Step& step : steps) {
        const quint64 generation = model->backgroundGeneration();
        const QSizeF sizeBefore = model->imagePixelSize();
        if (QByteArray(step.action) == "undo")
            model->undo();
        else
            model->redo();
        EXPECT_EQ(model->imagePixelSize(), step.size) << step.action;
        EXPECT_EQ(model->backgroundImage().size(), step.size.toSize()) << step.action;
        EXPECT_EQ(model->items().size(), step.items) << step.action;
        if (sizeBefore != step.size) {
            EXPECT_GT(model->backgroundGeneration(), generation) << "the blur cache sees the change";
        }
    }
    EXPECT_EQ(model->backgroundImage(), original);
    EXPECT_EQ(framesOf(*model), drawn);
    model->redo();
    EXPECT_EQ(framesOf(*model), cropped);

    // A new crop is a new branch: what was undone before it cannot come back on the new image.
    model->undo();
    model->undo();
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_TRUE(model->canRedo());
    model->applyCrop(QRectF(0, 0, 500, 400));
    EXPECT_FALSE(model->canRedo());
    model->redo();
    EXPECT_EQ(model->items().size(), 1);
    model->undo();
    EXPECT_EQ(model->imagePixelSize(), QSizeF(1000, 800));
    EXPECT_EQ(framesOf(*model), drawn.mid(0, 1));
    // A crop that misses the image records nothing.
    model->applyCrop(QRectF(5000, 5000, 10, 10));
    model->undo();
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->imagePixelSize(), QSizeF(1000, 800));
}

TEST_F(AnnotationModelTest, FlattenDrawsItemsOverTheBackgroundAndNeedsASize)
{
    auto model = make(100, 80);
    AnnotationItem item;
    item.shape = AnnotationShapes::Rect { QRectF(10, 10, 20, 20) };
    item.color = QColor(0, 255, 0);
    item.filled = true;
    model->addItem(item);
    const QImage flat = model->renderFlatten();
    EXPECT_EQ(flat.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(flat.pixelColor(20, 20), QColor(0, 255, 0));
    EXPECT_EQ(flat.pixelColor(50, 50), QColor(40, 90, 160));

    AnnotationEditorModel empty(dir.filePath("x.png"), QImage(), settings);
    EXPECT_TRUE(empty.renderFlatten().isNull());
    EXPECT_FALSE(empty.makeSaveRequest().has_value());
}

TEST_F(AnnotationModelTest, ProposedNameSkipsTakenNumbers)
{
    auto model = make();
    model->now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    const QString base = dir.filePath("Quorlin Shot - Annotated - 2026-03-04 05.06.07");
    EXPECT_EQ(model->proposedFinalSavePath(), base + ".png");
    for (const QString& taken : { base + ".png", base + " 2.png" }) {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(model->proposedFinalSavePath(), base + " 3.png");

    const auto request = model->makeSaveRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(request->panel->nameFilters().size(), 5);
    EXPECT_EQ(QDir(request->panel->directory()).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST_F(AnnotationModelTest, TheExtensionChoosesTheEncoding)
{
    const QImage image = filled(64, 48, QColor(200, 30, 30));
    struct Case {
        const char* name;
        QByteArray magic;
    } cases[] = {
        { "a.JPG", QByteArray("\xFF\xD8", 2) },
        { "a.jpeg", QByteArray("\xFF\xD8", 2) },
        { "a.webp", QByteArray("\x89PNG", 4) },
        { "noextension", QByteArray("\x89PNG", 4) },
        { "a.png", QByteArray("\x89PNG", 4) },
        { "a.tif", QByteArray("II*\0", 4) },
        { "a.bmp", QByteArray("BM", 2) },
        { "a.gif", QByteArray("GIF89a", 6) },
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(AnnotationEditorModel::writeImage(image, path), std::optional<QString>(path)) << c.name;
        EXPECT_TRUE(QuorlinTest::fileContents(path).startsWith(c.magic)) << c.name;
    }
    // The TIFF reads back as the image it was.
    EXPECT_EQ(QImage(dir.filePath("a.tif")).pixelColor(10, 10), QColor(200, 30, 30));

    // giflib reads the GIF back: one frame of the right size, the colour in its map.
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(dir.filePath("a.gif")).constData(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(gif->SWidth, 64);
    EXPECT_EQ(gif->SHeight, 48);
    const ColorMapObject* map = gif->SColorMap;
    ASSERT_NE(map, nullptr);
    const GifByteType index = gif->SavedImages[0].RasterBits[10 * 64 + 10];
    const GifColorType colour = map->Colors[index];
    EXPECT_NEAR(colour.Red, 200, 8);
    EXPECT_NEAR(colour.Green, 30, 8);
    EXPECT_NEAR(colour.Blue, 30, 8);
    DGifCloseFile(gif, &error);
}

TEST_F(AnnotationModelTest, AFailedWriteReturnsNothingAndKeepsTheFileThatWasThere)
{
    const QString path = dir.filePath("keep.png");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("original");
    }
    // Nothing to encode: the existing file stays as it was.
    EXPECT_FALSE(AnnotationEditorModel::writeImage(QImage(), path).has_value());
    EXPECT_EQ(QuorlinTest::fileContents(path), QByteArray("original"));
    // No folder to write into.
    EXPECT_FALSE(AnnotationEditorModel::writeImage(filled(10, 10), dir.filePath("missing/a.png")).has_value());
    // Nothing but the finished file lands in the folder.
    ASSERT_TRUE(AnnotationEditorModel::writeImage(filled(10, 10), path).has_value());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "keep.png" });
}
