#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationPanelButton.h>
#include <QuorlinCore/Design/QuorlinPalette.h>

#include <gtest/gtest.h>

namespace {

struct EditorViewTest : ::testing::Test {
    FakeAnnotationSettings settings;
    AnnotationEditorModel model { QStringLiteral("/tmp/capture.png"),
        [] {
            QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::gray);
            return image;
        }(),
        settings };
    AnnotationEditorView view { model };
};

} // namespace

TEST_F(EditorViewTest, ThePanelShowsTheGroupsOfTheTool)
{
    using G = AnnotationEditorView::PanelGroup;
    struct Case {
        AnnotationTool tool;
        std::optional<G> extra;
    } cases[] = {
        { AnnotationTool::select, std::nullopt },
        { AnnotationTool::pen, std::nullopt },
        { AnnotationTool::line, std::nullopt },
        { AnnotationTool::arrow, std::nullopt },
        { AnnotationTool::rect, G::fill },
        { AnnotationTool::ellipse, G::fill },
        { AnnotationTool::text, G::fontSizes },
        { AnnotationTool::blur, G::blur },
        { AnnotationTool::crop, G::cropActions },
    };
    for (const Case& c : cases) {
        model.setTool(c.tool);
        for (G group : { G::swatches, G::widths, G::fill, G::fontSizes, G::blur, G::cropActions }) {
            const bool expected = group == G::swatches || group == G::widths || (c.extra && group == *c.extra);
            EXPECT_EQ(view.isGroupVisible(group), expected) << rawValue(c.tool).toStdString();
        }
    }
}

TEST_F(EditorViewTest, ToolButtonsDropTheSelectionExceptSelect)
{
    ASSERT_EQ(view.toolButtons().size(), 9);
    model.setSelectedIndex(0);
    view.toolButtons().at(0)->click(); // select
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_EQ(settings.tool, AnnotationTool::select);
    view.toolButtons().at(5)->click(); // rectangle
    EXPECT_EQ(model.selectedIndex(), std::nullopt);
    EXPECT_EQ(model.tool(), AnnotationTool::rect);
    EXPECT_EQ(settings.tool, AnnotationTool::rect);
}

TEST_F(EditorViewTest, SwatchesAreSelectedByEqualityAndRingedByColour)
{
    const QList<AnnotationPanelButton*> swatches = view.swatchButtons();
    ASSERT_EQ(swatches.size(), 6);
    model.setColor(QuorlinPalette::systemBlue());
    for (int i = 0; i < swatches.size(); ++i)
        EXPECT_EQ(swatches.at(i)->isSelectedNow(), i == 1);
    swatches.at(5)->click();
    EXPECT_EQ(settings.color, QColor(Qt::white));
    EXPECT_TRUE(swatches.at(5)->isSelectedNow());
    EXPECT_EQ(AnnotationEditorView::colorStroke(Qt::white, true), QColor::fromRgbF(0, 0, 0, 0.85f));
    EXPECT_EQ(AnnotationEditorView::colorStroke(Qt::white, false), QColor::fromRgbF(0, 0, 0, 0.35f));
    EXPECT_EQ(AnnotationEditorView::colorStroke(QuorlinPalette::systemRed(), false), QColor::fromRgbF(1, 1, 1, 0.3f));
    EXPECT_EQ(AnnotationEditorView::colorName(QuorlinPalette::systemGreen()), QStringLiteral("Green"));
    EXPECT_EQ(AnnotationEditorView::colorName(QColor(1, 2, 3)), QStringLiteral("Selected"));
    // A colour from elsewhere selects no swatch.
    model.setColor(QColor(1, 2, 3));
    for (AnnotationPanelButton* swatch : swatches)
        EXPECT_FALSE(swatch->isSelectedNow());
}

TEST_F(EditorViewTest, TitleDropsOnlyTheLastExtension)
{
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        { "/a/capture.png", "capture .png" },
        { "/a/a.b.png", "a.b .png" },
        { "/a/noextension", "noextension .png" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnnotationEditorView::titleText(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
}
