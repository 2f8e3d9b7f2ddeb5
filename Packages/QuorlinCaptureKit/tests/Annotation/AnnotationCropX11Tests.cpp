// The annotation editor's crop on a real X server, with the pointer and keys as a person uses
// them: two arrows drawn, the Crop tool chosen, a slip inside the whole-image frame, the corner
// handle dragged in, Return; then Ctrl+Z brings the image and the arrows back and Ctrl+Y crops
// again. Several rounds in one window.
#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCaptureKit/Annotation/AnnotationPanelButton.h>

#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

QImage cropPicture()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 60, 220));
    painter.fillRect(0, 0, 200, 150, QColor(240, 200, 10));
    return image;
}

// Drags the left button between two global points in small steps, as a hand does.
bool drag(QPoint from, QPoint to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()))
        return false;
    QTest::qWait(40);
    if (!X11Test::pressButton(1))
        return false;
    QTest::qWait(40);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        if (!X11Test::movePointerTo(p.x(), p.y()))
            return false;
        QTest::qWait(15);
    }
    QTest::qWait(40);
    return X11Test::releaseButton(1);
}

QList<QRectF> itemBounds(const AnnotationEditorModel& model)
{
    QList<QRectF> bounds;
    for (const AnnotationItem& item : model.items()) {
        const auto* arrow = std::get_if<AnnotationShapes::Arrow>(&item.shape);
        bounds << (arrow ? QRectF(arrow->from, arrow->to) : QRectF());
    }
    return bounds;
}

} // namespace

TEST(AnnotationCropX11, CropUndoAndRedoWithTheKeysKeepTheImageAndTheArrows)
{
    QUORLIN_REQUIRE_X11();
    FakeAnnotationSettings settings;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Quorlin Shot - crop.png"));
    ASSERT_TRUE(cropPicture().save(source));
    AnnotationEditorWindow window(source, AnnotationEditorWindow::loadImage(source), settings, 0, false,
        [](QFileDialog&, QWidget*, std::function<void(int)> completion) { completion(QDialog::Rejected); });
    window.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isActiveWindow(); }));
    AnnotationCanvasView* canvas = window.canvas();
    ASSERT_NE(canvas, nullptr);
    AnnotationEditorModel& model = window.model();
    auto global = [&](QPointF imagePoint) { return canvas->mapToGlobal(canvas->imageToView(imagePoint).toPoint()); };

    // Two arrows, one in each half of the picture.
    for (const auto& [from, to] : { std::pair { QPointF(40, 40), QPointF(160, 120) },
             std::pair { QPointF(240, 180), QPointF(360, 260) } }) {
        const int count = model.items().size();
        ASSERT_TRUE(drag(global(from), global(to)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.items().size() == count + 1; }));
    }
    const QList<QRectF> drawn = itemBounds(model);
    const QImage original = model.backgroundImage();

    AnnotationPanelButton* cropButton = nullptr;
    for (AnnotationPanelButton* button : window.findChildren<AnnotationPanelButton*>()) {
        if (button->accessibleName() == QLatin1String("Crop"))
            cropButton = button;
    }
    ASSERT_NE(cropButton, nullptr);
    const QPoint cropAt = cropButton->mapToGlobal(cropButton->rect().center());
    ASSERT_TRUE(X11Test::movePointerTo(cropAt.x(), cropAt.y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.tool() == AnnotationTool::crop; }));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QRectF whole(QPointF(0, 0), QSizeF(400, 300));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return canvas->cropRect() == whole; }))
            << "choosing Crop frames the whole image";
        // A slip inside the frame cannot push it off the image.
        ASSERT_TRUE(drag(global(QPointF(200, 150)), global(QPointF(330, 250))));
        QTest::qWait(100);
        ASSERT_TRUE(canvas->cropRect().has_value());
        EXPECT_EQ(*canvas->cropRect(), whole);

        // The bottom-right handle (taken just inside the corner: the picture may reach the edge of
        // the canvas) in to about (250, 200), then Return.
        ASSERT_TRUE(drag(global(QPointF(398, 298)), global(QPointF(250, 200))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const auto r = canvas->cropRect();
            return r && std::abs(r->width() - 250) < 6 && std::abs(r->height() - 200) < 6;
        })) << "crop "
            << (canvas->cropRect() ? qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(canvas->cropRect()->x())
                                                    .arg(canvas->cropRect()->y())
                                                    .arg(canvas->cropRect()->width())
                                                    .arg(canvas->cropRect()->height()))
                                   : "none")
            << " view " << canvas->imageViewRect().x() << "," << canvas->imageViewRect().y() << " "
            << canvas->imageViewRect().width() << "x" << canvas->imageViewRect().height() << " canvas "
            << canvas->width() << "x" << canvas->height();
        // The model crops to whole pixels, rounded outward.
        const QSizeF cropSize = canvas->cropRect()->normalized().toAlignedRect().size().toSizeF();
        ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.imagePixelSize() != whole.size(); }));
        EXPECT_EQ(model.imagePixelSize(), cropSize);
        ASSERT_EQ(model.items().size(), 2) << "the arrows outside the crop stay in the document";
        const QList<QRectF> cropped = itemBounds(model);

        // Ctrl+Z: the whole image and the arrows where they were.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, zKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.imagePixelSize() == whole.size(); }));
        EXPECT_EQ(model.backgroundImage(), original);
        EXPECT_EQ(itemBounds(model), drawn);

        // Ctrl+Y: cropped again, the arrows moved with it.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, yKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.imagePixelSize() != whole.size(); }));
        EXPECT_EQ(model.imagePixelSize(), cropSize);
        EXPECT_EQ(itemBounds(model), cropped);

        // Back to the whole image for the next round; choosing Crop again frames it.
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, zKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.imagePixelSize() == whole.size(); }));
        EXPECT_EQ(itemBounds(model), drawn);
        model.setTool(AnnotationTool::arrow);
        canvas->syncToolChange();
        ASSERT_TRUE(X11Test::movePointerTo(cropAt.x(), cropAt.y()));
        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.tool() == AnnotationTool::crop; }));
    }
    // The arrows are still the two drawn, and one more undo takes the last of them.
    ASSERT_TRUE(X11Test::movePointerTo(global(QPointF(200, 150)).x(), global(QPointF(200, 150)).y()));
    ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, zKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.items().size() == 1; }));
    window.close();
}
