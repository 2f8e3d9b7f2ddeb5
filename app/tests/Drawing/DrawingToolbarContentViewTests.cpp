// The drawing palette's view over the settings object: its tools, its tray, its hover motions and
// its compact capsule.
#include "DrawingChromeTestSupport.h"
#include "DrawingTestSupport.h"

#include <QuorlinCore/Design/QuorlinPalette.h>

#include <gtest/gtest.h>

#include <QEnterEvent>

using DrawingChromeTest::clickItemOnly;
using DrawingChromeTest::Palette;

TEST(DrawingToolbarContentView, ToolsPassThroughAndPointerEffects)
{
    Palette palette;
    AppSettings& settings = *palette.settings;
    DrawingToolbarContentView& view = palette.view;
    settings.setDrawTool(DrawingTool::brush);
    settings.setMousePassThroughEnabled(true);
    settle();
    EXPECT_FALSE(palette.selected(QStringLiteral("tool.brush"))) << "pass-through selects nothing";
    EXPECT_FALSE(view.itemRect(QStringLiteral("color.1"))) << "and hides the tray";
    clickItemOnly(&view, QStringLiteral("tool.brush"));
    settle();
    EXPECT_FALSE(settings.mousePassThroughEnabled()) << "even the current tool ends pass-through";
    EXPECT_TRUE(palette.selected(QStringLiteral("tool.brush")));
    EXPECT_TRUE(view.itemRect(QStringLiteral("color.1")));

    // Outside presentation the effects write the mode only, and turning one off lands in draw.
    struct Step {
        OverlayMode from;
        PresentationPointerEffect effect;
        OverlayMode to;
    };
    const Step steps[] = {
        { OverlayMode::draw, PresentationPointerEffect::spotlight, OverlayMode::spotlight },
        { OverlayMode::spotlight, PresentationPointerEffect::spotlight, OverlayMode::draw },
        { OverlayMode::spotlight, PresentationPointerEffect::zoom, OverlayMode::zoom },
        { OverlayMode::none, PresentationPointerEffect::spotlight, OverlayMode::spotlight },
        { OverlayMode::zoom, PresentationPointerEffect::zoom, OverlayMode::draw },
    };
    for (const Step& step : steps) {
        settings.setMode(step.from);
        view.togglePointerEffectTool(step.effect);
        EXPECT_EQ(settings.mode(), step.to) << rawValue(step.from).toStdString();
        EXPECT_EQ(settings.drawTool(), DrawingTool::brush);
    }
    settings.setMode(OverlayMode::presentation);
    view.togglePointerEffectTool(PresentationPointerEffect::spotlight);
    EXPECT_EQ(settings.presentationPointerEffect(), PresentationPointerEffect::spotlight);
    view.togglePointerEffectTool(PresentationPointerEffect::zoom);
    EXPECT_EQ(settings.presentationPointerEffect(), PresentationPointerEffect::zoom);
    view.togglePointerEffectTool(PresentationPointerEffect::zoom);
    EXPECT_EQ(settings.presentationPointerEffect(), PresentationPointerEffect::none);
    EXPECT_EQ(settings.mode(), OverlayMode::presentation);
    using V = DrawingToolbarContentView;
    EXPECT_TRUE(V::isPointerEffectToolSelected(
        PresentationPointerEffect::zoom, OverlayMode::presentation, PresentationPointerEffect::zoom));
    EXPECT_FALSE(V::isPointerEffectToolSelected(
        PresentationPointerEffect::spotlight, OverlayMode::presentation, PresentationPointerEffect::zoom));
    EXPECT_TRUE(V::isPointerEffectToolSelected(
        PresentationPointerEffect::spotlight, OverlayMode::spotlight, PresentationPointerEffect::none));
    EXPECT_FALSE(V::isPointerEffectToolSelected(
        PresentationPointerEffect::none, OverlayMode::spotlight, PresentationPointerEffect::none));

    // Clear, undo and redo go to the canvases, once per click.
    settings.setMode(OverlayMode::draw);
    settle();
    expectEditButtonsPostOncePerClick([&](const QString& id) { clickItemOnly(&view, id); });

    // The minimise button folds the palette; the capsule's expand brings the same dock back.
    clickItemOnly(&view, QStringLiteral("minimize"));
    EXPECT_EQ(palette.chrome.presentation(), DrawingToolbarChromePresentation::compact);
    EXPECT_EQ(view.size(), QSize(128, 44));
    clickItemOnly(&view, QStringLiteral("compact.expand"));
    EXPECT_EQ(palette.chrome.presentation(), DrawingToolbarChromePresentation::expanded);
    EXPECT_TRUE(palette.selected(QStringLiteral("tool.brush")));
}

TEST(DrawingToolbarContentView, TrayFollowsTheTool)
{
    Palette palette;
    AppSettings& settings = *palette.settings;
    DrawingToolbarContentView& view = palette.view;
    const auto has = [&](const QString& id) { return bool(view.itemRect(id)); };
    const auto enabled = [&](const QString& id) { return view.item(id) && view.item(id)->enabled; };

    struct Row {
        DrawingTool tool;
        bool tray;
        bool widths;
        bool stamp;
        bool fillEnabled;
    };
    const Row rows[] = {
        { DrawingTool::select, false, false, false, false },
        { DrawingTool::eraser, false, false, false, false },
        { DrawingTool::spotlightBox, false, false, false, false },
        { DrawingTool::brush, true, true, false, false },
        { DrawingTool::arrow, true, true, false, false },
        { DrawingTool::rect, true, true, false, true },
        { DrawingTool::diamond, true, true, false, true },
        { DrawingTool::numberStamp, true, true, true, false },
        { DrawingTool::text, true, false, false, false },
    };
    for (const Row& row : rows) {
        settings.setDrawTool(row.tool);
        settle();
        const std::string name = rawValue(row.tool).toStdString();
        EXPECT_EQ(has(QStringLiteral("color.5")), row.tray) << name;
        if (!row.tray)
            continue;
        EXPECT_EQ(has(QStringLiteral("width.4")), row.widths) << name;
        EXPECT_EQ(has(QStringLiteral("fontSize.24")) && has(QStringLiteral("fontFamily")), !row.widths) << name;
        EXPECT_EQ(has(QStringLiteral("stampReset")), row.stamp) << name;
        EXPECT_EQ(enabled(QStringLiteral("fill")), row.fillEnabled) << name;
    }

    // Fill on a tool without fill changes nothing; on a shape it toggles.
    settings.setDrawFilled(true);
    settings.setDrawTool(DrawingTool::brush);
    settle();
    clickItemOnly(&view, QStringLiteral("fill"));
    EXPECT_TRUE(settings.drawFilled());
    settings.setDrawTool(DrawingTool::rect);
    settle();
    clickItemOnly(&view, QStringLiteral("fill"));
    EXPECT_FALSE(settings.drawFilled());

    // Colours, widths and sizes write the settings; values set elsewhere select nothing.
    clickItemOnly(&view, QStringLiteral("color.5"));
    EXPECT_EQ(settings.drawColor(), QuorlinPalette::drawingColorPalette().at(4).color);
    clickItemOnly(&view, QStringLiteral("width.7"));
    EXPECT_EQ(settings.drawLineWidth(), 7.0);
    settings.setDrawTool(DrawingTool::text);
    settle();
    clickItemOnly(&view, QStringLiteral("fontSize.40"));
    EXPECT_EQ(settings.drawFontSize(), 40.0);
    EXPECT_EQ(settings.drawLineWidth(), 7.0) << "switching to text keeps the width";

    // Tooltip texts of the line.
    settings.setDrawTool(DrawingTool::numberStamp);
    settings.setDrawAutoFadeEnabled(true);
    settings.setDrawAutoFadeDuration(2.5);
    settings.setDrawNumberStampStartValue(5);
    settings.setDrawNumberStampCounter(12);
    settle();
    EXPECT_EQ(view.item(QStringLiteral("autoFade"))->lineTooltip, QStringLiteral("Auto-fade ON · 2s"));
    EXPECT_EQ(view.item(QStringLiteral("stampReset"))->lineTooltip, QStringLiteral("Reset counter (Shift+R) · from 5"));
    clickItemOnly(&view, QStringLiteral("stampReset"));
    EXPECT_EQ(settings.drawNumberStampCounter(), 5);

    // The hover rule: moving from A to B ends with B's text at full opacity; a leave that finds
    // another control's text changes nothing; a disabled control shows nothing.
    view.setHoveredId(QStringLiteral("color.2"));
    EXPECT_EQ(view.hoveredTooltip(), QStringLiteral("Red (2)"));
    EXPECT_EQ(view.tooltipOpacity(), 1.0);
    view.setHoveredId(QStringLiteral("color.3"));
    EXPECT_EQ(view.hoveredTooltip(), QStringLiteral("Blue (3)"));
    EXPECT_EQ(view.tooltipOpacity(), 1.0);
    view.setHoveredId(QString());
    EXPECT_EQ(view.hoveredTooltip(), QStringLiteral("Blue (3)"));
    EXPECT_EQ(view.tooltipOpacity(), 0.0);
    view.setHoveredId(QStringLiteral("fill"));
    EXPECT_EQ(view.tooltipOpacity(), 0.0) << "the stamp tool has no fill";
}

TEST(DrawingToolbarContentView, HoverAndTheTooltipLineMoveOnSprings)
{
    DrawingTest::ManualClock clock(50);
    Palette palette;
    DrawingToolbarContentView& view = palette.view;
    palette.settings->setDrawTool(DrawingTool::brush);
    view.rebuild();

    // A swatch grows along a spring that overshoots a little and settles on its target; a
    // reversal half-way starts from where it is, never from the end.
    const QString swatch = QStringLiteral("color.2");
    view.setHoveredId(swatch);
    EXPECT_EQ(view.hoverAmount(swatch), 0.0);
    EXPECT_TRUE(view.isAnimating());
    double peak = 0;
    for (double t = 0.01; t <= 0.6; t += 0.01) {
        clock.set(50 + t);
        peak = std::max(peak, view.hoverAmount(swatch));
    }
    EXPECT_GT(peak, 1.0) << "damping 0.6 overshoots";
    EXPECT_LT(peak, 1.15);
    clock.set(52);
    EXPECT_EQ(view.hoverAmount(swatch), 1.0);
    EXPECT_FALSE(view.isAnimating());
    view.setHoveredId(QString());
    clock.set(52.05);
    const double midway = view.hoverAmount(swatch);
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    view.setHoveredId(swatch);
    EXPECT_EQ(view.hoverAmount(swatch), midway);
    clock.set(54);
    EXPECT_EQ(view.hoverAmount(swatch), 1.0);

    // The tooltip line fades in and out along its own spring; its target is set at once.
    EXPECT_EQ(view.tooltipOpacity(), 1.0);
    view.setHoveredId(QString());
    EXPECT_EQ(view.tooltipOpacity(), 0.0);
    clock.set(54.05);
    EXPECT_GT(view.displayedTooltipOpacity(), 0.2);
    const qreal withLine = view.outline().boundingRect().bottom();
    clock.set(56);
    EXPECT_EQ(view.displayedTooltipOpacity(), 0.0);
    view.advanceMotions(); // the frame tick that finds everything settled
    EXPECT_LT(view.outline().boundingRect().bottom(), withLine) << "a faded line leaves the window's shape";

    // Without a spring (the dock's own buttons) the hover shows at once.
    view.setHoveredId(QStringLiteral("tool.rect"));
    EXPECT_EQ(view.hoverAmount(QStringLiteral("tool.rect")), 1.0);
}

TEST(DrawingToolbarContentView, CompactCapsuleOutlineShowsTheHover)
{
    Palette palette;
    palette.chrome.setPresentation(DrawingToolbarChromePresentation::compact);
    palette.view.rebuild();
    ASSERT_EQ(palette.view.size(), QSize(128, 44));
    // Only the outline's colour changes with the hover (nothing else of the capsule reacts).
    auto outlineColor = [&] {
        QImage image(palette.view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        palette.view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage rest = outlineColor();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&palette.view, &enter);
    EXPECT_TRUE(palette.view.compactIsHovering());
    const QImage hovered = outlineColor();
    EXPECT_NE(rest, hovered) << "selectedStroke replaces stroke";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&palette.view, &leave);
    EXPECT_FALSE(palette.view.compactIsHovering());
    EXPECT_EQ(outlineColor(), rest);
}

TEST(DrawingToolbarContentView, CompactCapsuleAndItsLists)
{
    using V = DrawingToolbarContentView;
    EXPECT_EQ(V::currentToolIcon(DrawingTool::rect, true), QStringLiteral("macwindow.and.cursorarrow"));
    EXPECT_EQ(V::currentToolIcon(DrawingTool::select, false), QStringLiteral("cursorarrow"));
    EXPECT_EQ(V::currentToolIcon(DrawingTool::eraser, false), QStringLiteral("eraser"));
    EXPECT_EQ(V::currentToolIcon(DrawingTool::brush, false), QStringLiteral("pencil.tip"));
    EXPECT_EQ(V::currentToolIcon(DrawingTool::polygon, false), QStringLiteral("pentagon"));

    Palette palette;
    AppSettings& settings = *palette.settings;
    DrawingToolbarContentView& view = palette.view;
    palette.chrome.setPresentation(DrawingToolbarChromePresentation::compact);
    view.show();
    settings.setDrawTool(DrawingTool::ellipse);
    settings.setMousePassThroughEnabled(true);
    settle();

    clickItemOnly(&view, QStringLiteral("compact.tool"));
    ASSERT_TRUE(view.compactToolPickerOpen());
    auto* list = view.compactToolPicker()->findChild<ChromeItemSurface*>();
    ASSERT_TRUE(list);
    clickItemOnly(list, QStringLiteral("screenControl"));
    settle();
    EXPECT_FALSE(view.compactToolPickerOpen()) << "a choice closes the list";
    EXPECT_FALSE(settings.mousePassThroughEnabled());
    EXPECT_EQ(settings.drawTool(), DrawingTool::ellipse) << "screen control leaves the tool alone";

    settings.setMousePassThroughEnabled(true);
    clickItemOnly(&view, QStringLiteral("compact.tool"));
    list = view.compactToolPicker()->findChild<ChromeItemSurface*>();
    clickItemOnly(list, QStringLiteral("tool.text"));
    settle();
    EXPECT_FALSE(settings.mousePassThroughEnabled());
    EXPECT_EQ(settings.drawTool(), DrawingTool::text);

    // A colour within 0.01 of a swatch counts as that swatch.
    QColor near = QuorlinPalette::drawingColorPalette().at(2).color;
    near.setRedF(std::min(1.0f, near.redF() + 0.005f));
    settings.setDrawColor(near);
    clickItemOnly(&view, QStringLiteral("compact.color"));
    ASSERT_TRUE(view.compactColorPickerOpen());
    list = view.compactColorPicker()->findChild<ChromeItemSurface*>();
    clickItemOnly(list, QStringLiteral("color.2"));
    settle();
    EXPECT_FALSE(view.compactColorPickerOpen());
    EXPECT_EQ(settings.drawColor(), QuorlinPalette::drawingColorPalette().at(1).color);
    // Closed from outside (the popup's own close): the flag clears.
    clickItemOnly(&view, QStringLiteral("compact.color"));
    view.compactColorPicker()->close();
    settle();
    EXPECT_FALSE(view.compactColorPickerOpen());
}
