// The annotation editor's inline text on a real X server, typed as a person types it: the Text
// tool, a click on the picture, a word, then either Escape and more keys or nothing at all before
// the save. The saved copy holds the word the editor shows, the keys typed after Escape stay out
// of it, and Escape leaves the editor open.
#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCaptureKit/Annotation/AnnotationPanelButton.h>

#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

QImage textPicture()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 60, 220));
    painter.fillRect(0, 0, 200, 150, QColor(240, 200, 10));
    return image;
}

// The settings' red, as the text is drawn in it (anti-aliased edges left out).
int redPixels(const QImage& image, const QRect& area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), rgb.height() - 1); ++y) {
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), rgb.width() - 1); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 110 && c.blue() < 110)
                ++count;
        }
    }
    return count;
}

bool clickAt(QPoint global)
{
    return X11Test::movePointerTo(global.x(), global.y()) && X11Test::clickButton(1);
}

bool typeWord(const QList<int>& keys)
{
    for (int key : keys) {
        if (!X11Test::typeKeyCombination({}, key, std::chrono::milliseconds(30)))
            return false;
    }
    return true;
}

} // namespace

TEST(AnnotationTextX11, TheSavedCopyHoldsTheTextTheEditorShows)
{
    QUORLIN_REQUIRE_X11();
    enum class Save { controlS, button };
    const struct {
        const char* name;
        bool escapeThenMoreKeys;
        Save save;
    } cases[] = {
        { "Ctrl+S with the field still open", false, Save::controlS },
        { "the Save button with the field still open", false, Save::button },
        { "Escape, more keys, then Ctrl+S", true, Save::controlS },
        { "Escape, more keys, then the Save button", true, Save::button },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAnnotationSettings settings;
        settings.fontSize = 40;
        const QString source = dir.filePath(QStringLiteral("Quorlin Shot - text %1.png").arg(round));
        const QString copy = dir.filePath(QStringLiteral("annotated %1.png").arg(round++));
        ASSERT_TRUE(textPicture().save(source));
        AnnotationEditorWindow window(source, AnnotationEditorWindow::loadImage(source), settings, 0, false,
            [copy](QFileDialog& panel, QWidget*, std::function<void(int)> completion) {
                panel.selectFile(copy);
                completion(QDialog::Accepted);
            });
        window.present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isActiveWindow(); }));
        AnnotationCanvasView* canvas = window.canvas();
        ASSERT_NE(canvas, nullptr);
        AnnotationEditorModel& model = window.model();

        AnnotationPanelButton* textButton = nullptr;
        for (AnnotationPanelButton* button : window.findChildren<AnnotationPanelButton*>()) {
            if (button->accessibleName() == QLatin1String("Text"))
                textButton = button;
        }
        ASSERT_NE(textButton, nullptr);
        ASSERT_TRUE(clickAt(textButton->mapToGlobal(textButton->rect().center())));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.tool() == AnnotationTool::text; }));

        // Across both halves of the picture, so the word lies on yellow and on blue.
        const QPointF origin(120, 120);
        ASSERT_TRUE(clickAt(canvas->mapToGlobal(canvas->imageToView(origin).toPoint())));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return canvas->activeTextField() && canvas->activeTextField()->hasFocus();
        }));
        QPointer<QLineEdit> field = canvas->activeTextField();
        ASSERT_TRUE(typeWord({ dKey, rKey, aKey, fKey, tKey }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return field && field->text() == QLatin1String("draft"); }));

        if (c.escapeThenMoreKeys) {
            ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !canvas->activeTextField(); }))
                << "Escape left the field open";
            EXPECT_TRUE(window.isVisible()) << "Escape closed the editor";
            // Typed before the save, so they have arrived by the time the copy is written.
            ASSERT_TRUE(typeWord({ xKey, yKey }));
        }
        if (c.save == Save::controlS) {
            ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, sKey));
        } else {
            QPushButton* saveButton = nullptr;
            for (QPushButton* button : window.findChildren<QPushButton*>()) {
                if (button->text().startsWith(QLatin1String("Save")))
                    saveButton = button;
            }
            ASSERT_NE(saveButton, nullptr);
            ASSERT_TRUE(clickAt(saveButton->mapToGlobal(saveButton->rect().center())));
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !QImage(copy).isNull(); })) << "nothing was saved";

        ASSERT_EQ(model.items().size(), 1);
        const auto* text = std::get_if<AnnotationShapes::Text>(&model.items().at(0).shape);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->string, QStringLiteral("draft"));
        const QImage saved(copy);
        ASSERT_EQ(saved.size(), QSize(400, 300));
        const QRect wordArea = AnnotationCanvasView::shapeBounds(model.items().at(0).shape).toAlignedRect();
        EXPECT_EQ(redPixels(textPicture(), wordArea.adjusted(-4, -4, 4, 4)), 0);
        EXPECT_GT(redPixels(saved, wordArea.adjusted(-4, -4, 4, 4)), 150) << "the word is missing from the copy";
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !window.isVisible(); })) << "the editor stayed open";
    }
}
