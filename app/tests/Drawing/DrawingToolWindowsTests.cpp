// The drawing palette and the control bar: their geometry rules, their views over the settings
// object and the controller's shortcuts that place them.
#include "../Controller/LiveToolsHarness.h"
#include "../Presentation/ChromeSurfaceTestSupport.h"
#include "../Settings/SettingsHarness.h"
#include "DrawingTestSupport.h"

#include <QuorlinApp/Controller/DrawingToolDisplay.h>
#include <QuorlinApp/Drawing/DrawingChromeHost.h>

#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarContentView.h>
#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarWindow.h>
#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarView.h>
#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarWindow.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarInteractionState.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

void clickAt(QWidget* widget, const QPointF& point)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

void clickItemOnly(ChromeItemSurface* surface, const QString& id)
{
    const auto rect = surface->itemRect(id);
    ASSERT_TRUE(rect) << qPrintable(id);
    clickAt(surface, rect->center());
}

struct Palette {
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    DrawingToolbarChromeState chrome { DrawingToolbarChromePresentation::expanded };
    DrawingToolbarContentView view { *settings, chrome };
    Palette()
    {
        setPreferredAppLanguage(AppLanguage::english);
        settings->setMode(OverlayMode::draw);
    }
    bool selected(const QString& id)
    {
        // A selected dock button draws its violet fill.
        const auto rect = view.itemRect(id);
        if (!rect)
            return false;
        const QImage image = view.grab().toImage();
        const QColor seen = image.pixelColor(rect->topLeft().toPoint() + QPoint(4, 20));
        const QColor violet = QColor::fromRgbF(0.416f, 0.333f, 0.878f);
        return std::abs(seen.red() - violet.red()) <= 3 && std::abs(seen.green() - violet.green()) <= 3
            && std::abs(seen.blue() - violet.blue()) <= 3;
    }
};

} // namespace

TEST(DrawingToolbarWindowGeometry, SlotsClampingAndUsableArea)
{
    const QRectF visible(0, 0, 1920, 1080);
    const QRectF area = visible.adjusted(8, 0, -8, 0);
    EXPECT_EQ(DrawingToolbarWindow::slotCenter(area, LectureToolbarPosition::top), QPointF(960, 139));
    EXPECT_EQ(DrawingToolbarWindow::slotCenter(area, LectureToolbarPosition::bottom), QPointF(960, 1080 - 99));
    const QRectF top = DrawingToolbarWindow::frame(QSizeF(970, 150), QPointF(960, 139), area);
    EXPECT_EQ(top, QRectF(475, 64, 970, 150)) << "64 points below the top";

    struct Case {
        QSizeF size;
        QPointF center;
        QRectF area;
        QPointF origin;
    };
    const Case cases[] = {
        { { 128, 44 }, { 5, 5 }, visible, { 8, 8 } }, // pushed in from the top-left corner
        { { 128, 44 }, { 1919, 1079 }, visible, { 1920 - 128 - 8, 1080 - 44 - 8 } },
        // An area too small for the window: 8 points from its left and bottom edges.
        { { 970, 150 }, { 50, 50 }, QRectF(100, 100, 300, 100), { 108, 200 - 150 - 8 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingToolbarWindow::frame(c.size, c.center, c.area).topLeft(), c.origin) << c.center.x();

    const QSizeF capsule(128, 44);
    // A frame near the left edge pushes the area 12 points right of it; near the right edge it
    // pulls the right side in; in the middle it is ignored.
    const QRectF left = DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(40, 300, 200, 400) });
    EXPECT_EQ(left.left(), 252);
    EXPECT_EQ(left.right(), 1912);
    const QRectF right = DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(1700, 300, 200, 400) });
    EXPECT_EQ(right.left(), 8);
    EXPECT_EQ(right.right(), 1688);
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(800, 300, 200, 400) }),
        visible.adjusted(8, 0, -8, 0));
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(40, 3000, 200, 400) }),
        visible.adjusted(8, 0, -8, 0))
        << "a frame off the screen";
    // What is left narrower than 128 + 16: the whole visible frame.
    const QRectF narrow(0, 0, 400, 600);
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(narrow, capsule, { QRectF(10, 0, 240, 100) }), narrow);
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(narrow, capsule, { QRectF(10, 0, 100, 100) }).left(), 122);

    struct Compact {
        QSizeF frame;
        DrawingToolbarChromePresentation presentation;
        bool compact;
    };
    const Compact compacts[] = {
        { { 132, 40 }, DrawingToolbarChromePresentation::expanded, true }, // within 4 points
        { { 124, 48 }, DrawingToolbarChromePresentation::expanded, true },
        { { 209, 60 }, DrawingToolbarChromePresentation::compact, false }, // wider than 208
        { { 150, 85 }, DrawingToolbarChromePresentation::compact, false }, // taller than 84
        { { 150, 60 }, DrawingToolbarChromePresentation::compact, true },
        { { 150, 60 }, DrawingToolbarChromePresentation::expanded, false },
        { { 970, 150 }, DrawingToolbarChromePresentation::compact, false },
    };
    for (const Compact& c : compacts)
        EXPECT_EQ(DrawingToolbarWindow::isCompactFrame(c.frame, c.presentation), c.compact) << c.frame.width();
}

TEST(DrawingToolbarWindow, ShapeHotSpotDragAndOriginSave)
{
    UserDefaults::standard().remove(DrawingToolbarWindow::savedOriginKey);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingToolbarWindow window(*settings);
    QScreen* screen = QGuiApplication::primaryScreen();
    window.position(screen, LectureToolbarPosition::top, {});
    window.show();
    settle();
    EXPECT_EQ(window.size(), DrawingToolbarWindow::expandedSize);

    // Only the newest shape is applied, one turn later.
    QList<QSize> sizes;
    QObject::connect(&window.chromeState(), &DrawingToolbarChromeState::presentationChanged, &window,
        [&] { sizes.append(window.size()); });
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::compact);
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::expanded);
    EXPECT_EQ(window.size(), DrawingToolbarWindow::expandedSize);
    settle();
    EXPECT_EQ(window.size(), DrawingToolbarWindow::expandedSize) << "the stale compact shape is dropped";
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::compact);
    settle();
    EXPECT_EQ(window.size(), DrawingToolbarWindow::compactSize);
    EXPECT_TRUE(window.isCompactPresentation());
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::expanded);
    settle();

    // The hot spot cycles the lecture theme once per click on the palette's own background; a
    // release 5 points away does nothing and reaches no control. It lies over dock buttons, and
    // a click on one of those is the button's.
    DrawingToolbarContentView* content = window.contentView();
    const QRectF hot = DrawingToolbarWindow::hotSpot(QSizeF(window.size())).translated(-QPointF(content->pos()));
    std::optional<QPointF> background;
    std::optional<QPointF> control;
    for (qreal y = hot.top() + 1; y < hot.bottom(); y += 1) {
        for (qreal x = hot.left() + 1; x < hot.right(); x += 1) {
            const QPointF p(x, y);
            if (!content->outline().contains(p))
                continue;
            if (content->hasControlAt(p))
                control = control.value_or(p);
            else
                background = background.value_or(p);
        }
    }
    ASSERT_TRUE(background && control);
    const QPointF spot = *background;
    QSignalSpy clears(&DrawingCanvasNotifications::shared(), &DrawingCanvasNotifications::drawingCanvasClearAll);
    const DrawingTool tool = settings->drawTool();
    const LectureTheme theme = settings->lectureTheme();
    const OverlayMode mode = settings->mode();
    clickAt(content, *control);
    EXPECT_EQ(settings->lectureTheme(), theme) << "the button under the hot spot took the click";
    EXPECT_TRUE(settings->mode() != mode || settings->drawTool() != tool || settings->mousePassThroughEnabled());
    settings->setMode(mode);
    settings->setDrawTool(tool);
    settings->setMousePassThroughEnabled(false);
    harness.uptime += 10;
    clickAt(content, spot);
    EXPECT_NE(settings->lectureTheme(), theme);
    const LectureTheme once = settings->lectureTheme();
    harness.uptime += 10;
    QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, spot.toPoint());
    QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, (spot + QPointF(3, 4)).toPoint());
    EXPECT_EQ(settings->lectureTheme(), once);
    EXPECT_EQ(settings->drawTool(), tool);
    EXPECT_EQ(clears.count(), 0);

    // A drag of the palette released over a control presses nothing; the window moved.
    const QPointF rectButton = content->itemRect(QStringLiteral("tool.rect"))->topLeft();
    const QPointF start = content->itemRect(QStringLiteral("tool.brush"))->center();
    const QPoint before = window.pos();
    QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    QMouseEvent drag(QEvent::MouseMove, start + QPointF(30, 0), content->mapToGlobal(start + QPointF(30, 0)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &drag);
    EXPECT_EQ(window.pos(), before + QPoint(30, 0));
    QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, (rectButton + QPointF(20, 20)).toPoint());
    EXPECT_EQ(settings->drawTool(), tool) << "neither the pressed nor the released control acts";
    clickItemOnly(content, QStringLiteral("tool.rect"));
    EXPECT_EQ(settings->drawTool(), DrawingTool::rect) << "the next click acts";

    // A burst of moves writes the origin once, as the bottom-left corner in y-up points.
    int writes = 0;
    QObject::connect(&window.moveSaveTimer(), &QTimer::timeout, &window, [&] { ++writes; });
    window.moveSaveTimer().setInterval(0);
    window.move(200, 300);
    window.move(210, 300);
    window.move(220, 310);
    settle();
    EXPECT_EQ(writes, 1);
    const QPointF stored(UserDefaults::standard().value(DrawingToolbarWindow::savedOriginKey).toList().at(0).toDouble(),
        UserDefaults::standard().value(DrawingToolbarWindow::savedOriginKey).toList().at(1).toDouble());
    EXPECT_EQ(stored, ScreenCoordinates::fromQt(QPointF(220, 310 + 150)));
    UserDefaults::standard().remove(DrawingToolbarWindow::savedOriginKey);
}

TEST(DrawingToolbarWindow, CapsuleKeepsClearOfAnAvoidedWindow)
{
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    DrawingToolbarWindow window(*settings);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    window.positionCompact(QPointF(visible.left() + 30, visible.center().y()), screen);
    window.show();
    settle();
    ASSERT_EQ(window.size(), DrawingToolbarWindow::compactSize);
    EXPECT_EQ(window.geometry().left(), visible.left() + 16);

    // Not a window: ignored. A window at the left edge over the capsule moves it out of the way:
    // its area now starts 12 points right of that window.
    QObject notAWindow;
    DrawingCanvasNotifications::shared().postSlideNavFrameChanged(&notAWindow);
    EXPECT_EQ(window.geometry().left(), visible.left() + 16);
    QWidget navigator(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    navigator.setGeometry(visible.left(), visible.top(), 120, visible.height());
    DrawingCanvasNotifications::shared().postSlideNavFrameChanged(&navigator);
    EXPECT_FALSE(window.geometry().intersects(navigator.frameGeometry()));
    EXPECT_GE(window.geometry().left(), QRectF(navigator.frameGeometry()).right() + 12 + 8);
}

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
    DrawingCanvasNotifications& hub = DrawingCanvasNotifications::shared();
    QSignalSpy clears(&hub, &DrawingCanvasNotifications::drawingCanvasClearAll);
    QSignalSpy undos(&hub, &DrawingCanvasNotifications::drawingCanvasUndo);
    QSignalSpy redos(&hub, &DrawingCanvasNotifications::drawingCanvasRedo);
    clickItemOnly(&view, QStringLiteral("clearAll"));
    clickItemOnly(&view, QStringLiteral("undo"));
    clickItemOnly(&view, QStringLiteral("undo"));
    clickItemOnly(&view, QStringLiteral("redo"));
    EXPECT_EQ(clears.count(), 1);
    EXPECT_EQ(undos.count(), 2);
    EXPECT_EQ(redos.count(), 1);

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

TEST(DrawingToolbarWindow, FadesWhenIdleOnlyAfterItsOpaqueSpell)
{
    DrawingTest::ManualClock clock(10);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingToolbarWindow window(*settings);
    window.position(QGuiApplication::primaryScreen(), LectureToolbarPosition::top, {});

    struct Case {
        bool enabled;
        bool pointerInside;
        double seconds;
        bool faded;
    } cases[] = {
        { true, false, 6.9, false },
        { true, false, 7.0, true },
        { true, true, 8, false },
        { false, false, 8, false },
    };
    for (const Case& c : cases) {
        settings->setDrawingToolbarIdleTransparencyEnabled(c.enabled);
        window.show();
        settle();
        window.setPointerInside(c.pointerInside);
        clock.set(10 + c.seconds);
        window.idleDelay().poll();
        EXPECT_EQ(window.isIdleFaded(), c.faded) << c.seconds << " s, inside " << c.pointerInside;
        // (Qt keeps the opacity in 256 steps.)
        EXPECT_NEAR(window.windowOpacity(), c.faded ? DrawingToolbarWindow::idleOpacity : 1.0, 0.01);
        window.hide();
        settle();
        EXPECT_FALSE(window.isIdleFaded());
        clock.set(10);
    }

    // Once faded, the pointer brings it back and taking it away fades it again; turning the
    // setting off shows it opaque at once.
    settings->setDrawingToolbarIdleTransparencyEnabled(true);
    window.show();
    settle();
    clock.set(18);
    window.idleDelay().poll();
    EXPECT_TRUE(window.isIdleFaded());
    window.setPointerInside(true);
    EXPECT_FALSE(window.isIdleFaded());
    window.setPointerInside(false);
    EXPECT_TRUE(window.isIdleFaded());
    settings->setDrawingToolbarIdleTransparencyEnabled(false);
    EXPECT_FALSE(window.isIdleFaded());
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
    window.hide();
    settings->setDrawingToolbarIdleTransparencyEnabled(true);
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

TEST(DrawingUtilityBarWindow, WidthsAndSavedOrigin)
{
    UserDefaults::standard().remove(DrawingUtilityBarWindow::savedOriginKey);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingUtilityBarWindow window(*settings, {});
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    window.position(screen);
    window.show();
    EXPECT_EQ(window.geometry(), QRect(visible.right() + 1 - 356 - 18, visible.top() + 12, 356, 38));
    const int right = window.geometry().right();

    settings->setIsRecording(true);
    EXPECT_EQ(window.width(), 236);
    EXPECT_EQ(window.geometry().right(), right) << "the right edge stays";
    settings->setLectureToolsMinimized(true);
    EXPECT_EQ(window.width(), 96) << "minimised wins over recording";
    settings->setLectureToolsMinimized(false);
    settings->setIsRecording(false);
    EXPECT_EQ(window.width(), 356);

    // Saved while 236 wide, placed again while 356 wide: the same right edge.
    const QRect dragged(visible.left() + 400, visible.top() + 300, 236, 38);
    const QPointF saved = DrawingUtilityBarWindow::savedForm(dragged);
    const QRect again = DrawingUtilityBarWindow::placement(visible, QSize(356, 38), saved);
    EXPECT_EQ(again.right(), dragged.right());
    EXPECT_EQ(again.bottom(), dragged.bottom());

    struct Stored {
        QVariant value;
        bool read;
    };
    const Stored stored[] = {
        { QVariantList { 100.0, 200.0 }, true },
        { QVariantList { 100, 200 }, true },
        { QVariantList { 100.0, 200.0, 300.0 }, false },
        { QVariantList { 100.0 }, false },
        { QVariantList { QStringLiteral("100"), 200.0 }, false },
        { QStringLiteral("100,200"), false },
        { QVariantList { qQNaN(), 200.0 }, false },
        { QVariant(), false },
    };
    for (const Stored& entry : stored) {
        if (entry.value.isValid())
            UserDefaults::standard().setValue(DrawingUtilityBarWindow::savedOriginKey, entry.value);
        else
            UserDefaults::standard().remove(DrawingUtilityBarWindow::savedOriginKey);
        EXPECT_EQ(DrawingUtilityBarWindow::loadSavedOrigin().has_value(), entry.read)
            << qPrintable(entry.value.toString());
    }
    // What cannot be read gives the default place.
    UserDefaults::standard().setValue(DrawingUtilityBarWindow::savedOriginKey, QVariantList { 1.0, 2.0, 3.0 });
    window.position(screen);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(visible.right() + 1 - 356 - 18, visible.top() + 12));
    UserDefaults::standard().remove(DrawingUtilityBarWindow::savedOriginKey);
}

// The bar's first place steps below our own handles it would cover; a place the user chose is
// kept as it is.
TEST(DrawingUtilityBarWindow, FirstPlaceKeepsClearOfOurOwnHandles)
{
    const QRect visible(0, 0, 1920, 1080);
    const QSize size(356, 38);
    const QRect top(1920 - 356 - 18, 12, 356, 38);
    // The floating handle's own first place: 28 points square, 5 from the right, 4 from the top.
    const QRectF handle(1920 - 33, 4, 28, 28);
    struct Case {
        const char* name;
        QList<QRectF> keepClear;
        std::optional<QPointF> saved;
        QRect expected;
    };
    const QPointF saved = DrawingUtilityBarWindow::savedForm(QRect(1500, 10, 356, 38));
    const Case cases[] = {
        { "nothing to avoid", {}, std::nullopt, top },
        { "the handle at the top right", { handle }, std::nullopt, top.translated(0, 32 + 8 - 12) },
        { "a handle elsewhere", { QRectF(40, 600, 28, 28) }, std::nullopt, top },
        { "two stacked handles", { handle, QRectF(1900, 36, 10, 20) }, std::nullopt, top.translated(0, 56 + 8 - 12) },
        { "no room below", { QRectF(0, 0, 1920, 1060) }, std::nullopt, top },
        { "a place the user chose", { handle, QRectF(1500, 10, 356, 38) }, saved, QRect(1500, 10, 356, 38) },
    };
    for (const Case& c : cases) {
        const QRect frame = DrawingUtilityBarWindow::placement(visible, size, c.saved, c.keepClear);
        EXPECT_EQ(frame, c.expected) << c.name;
    }
}

TEST(DrawingUtilityBarView, LayoutsButtonsAndMenus)
{
    setPreferredAppLanguage(AppLanguage::english);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingUtilityBarInteractionState interaction;
    int recordToggles = 0;
    int pauses = 0;
    int minimises = 0;
    int mainUI = 0;
    DrawingUtilityBarView::Actions actions { [&] { ++recordToggles; }, [&] { ++pauses; }, [&] { ++minimises; },
        [&] { ++mainUI; } };
    DrawingUtilityBarView view(*settings, interaction, actions);
    QStringList toasts;
    view.showToast = [&](const QString& text) { toasts << text; };
    const auto ids = [&] {
        QStringList list;
        for (const ChromeItem& item : view.items()) {
            if (item.action)
                list << item.id;
        }
        return list;
    };

    EXPECT_EQ(ids(),
        QStringList({ "screenControl", "backdrop", "record", "session", "webcam", "effects", "chromeTheme", "minimize",
            "exit" }));
    EXPECT_EQ(view.size(), QSize(356, 38));
    clickItemOnly(&view, QStringLiteral("record"));
    clickItemOnly(&view, QStringLiteral("minimize"));
    EXPECT_EQ(recordToggles, 1);
    EXPECT_EQ(minimises, 1);
    // A press that became a drag of the bar runs no gated button.
    interaction.suppressUntilNextClickCycle();
    clickItemOnly(&view, QStringLiteral("record"));
    EXPECT_EQ(recordToggles, 1);
    interaction.resetButtonSuppression();

    // The chrome theme button and its texts per theme.
    EXPECT_EQ(view.item(QStringLiteral("chromeTheme"))->bubbleTooltip, QStringLiteral("Switch to light mode"));
    clickItemOnly(&view, QStringLiteral("chromeTheme"));
    settle();
    EXPECT_EQ(settings->lectureChromeTheme(), LectureChromeTheme::light);
    EXPECT_EQ(view.item(QStringLiteral("chromeTheme"))->bubbleTooltip, QStringLiteral("Switch to dark mode"));

    settings->setIsRecording(true);
    settings->setIsRecordingPaused(true);
    settle();
    EXPECT_EQ(ids(), QStringList({ "session", "pause", "stop" }));
    EXPECT_EQ(view.size(), QSize(236, 38));
    EXPECT_EQ(view.item(QStringLiteral("pause"))->bubbleTooltip, QStringLiteral("Resume recording"));
    // Pause and stop act without the gate.
    interaction.suppressUntilNextClickCycle();
    clickItemOnly(&view, QStringLiteral("pause"));
    clickItemOnly(&view, QStringLiteral("stop"));
    interaction.resetButtonSuppression();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(recordToggles, 2);
    const QDateTime start = QDateTime::currentDateTime();
    settings->setRecordingStartDate(start);
    view.setNow(start.addSecs(65));
    EXPECT_TRUE(view.item(QStringLiteral("timecode")));

    settings->setLectureToolsMinimized(true);
    settle();
    EXPECT_EQ(ids(), QStringList({ "mascot", "expand" }));
    EXPECT_EQ(view.size(), QSize(96, 38));
    clickItemOnly(&view, QStringLiteral("mascot"));
    clickItemOnly(&view, QStringLiteral("expand"));
    EXPECT_EQ(mainUI, 1);
    EXPECT_EQ(minimises, 2);
    settings->setLectureToolsMinimized(false);
    settings->setIsRecording(false);
    settle();

    // The webcam rule.
    using V = DrawingUtilityBarView;
    EXPECT_TRUE(V::webcamToggleDisabled(true, false));
    EXPECT_FALSE(V::webcamToggleDisabled(true, true));
    EXPECT_FALSE(V::webcamToggleDisabled(false, false));
    EXPECT_EQ(V::webcamToggleHelp(true, false),
        QStringLiteral("Webcam PIP cannot be turned on after recording has started."));
    EXPECT_EQ(V::webcamToggleHelp(true, true), QStringLiteral("Turn off webcam PIP"));
    settings->setIsRecording(true);
    settings->setLectureToolsMinimized(false);
    settings->setIsRecording(false);
    settings->setWebcamPIPEnabled(false);
    settle();
    clickItemOnly(&view, QStringLiteral("webcam"));
    EXPECT_TRUE(settings->webcamPIPEnabled());
    clickItemOnly(&view, QStringLiteral("webcam"));
    EXPECT_FALSE(settings->webcamPIPEnabled());

    // Live effects: the laser turns the halo off; the popover stays open for the next pick.
    view.show();
    settings->setCursorHaloEnabled(true);
    settings->setClickEffectsEnabled(false);
    settle();
    clickItemOnly(&view, QStringLiteral("effects"));
    ASSERT_TRUE(view.effectsPopover());
    auto* effects = view.effectsPopover()->findChild<ChromeItemSurface*>();
    clickItemOnly(effects, QStringLiteral("effect.laserPointer"));
    settle();
    EXPECT_TRUE(settings->laserPointerEnabled());
    EXPECT_FALSE(settings->cursorHaloEnabled());
    ASSERT_TRUE(view.effectsPopover());
    clickItemOnly(effects, QStringLiteral("effect.clickEffects"));
    EXPECT_TRUE(settings->clickEffectsEnabled());
    EXPECT_TRUE(settings->laserPointerEnabled());
    view.setEffectsMenuOpen(false);
    settle();

    // The backdrop popover sets the theme directly and closes.
    clickItemOnly(&view, QStringLiteral("backdrop"));
    ASSERT_TRUE(view.modePopover());
    clickItemOnly(view.modePopover()->findChild<ChromeItemSurface*>(), QStringLiteral("theme.slideDeck"));
    settle();
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::slideDeck);
    EXPECT_FALSE(view.modePopover());

    // The session menu: start (with its timer), bookmarks, save that finds nothing to save.
    SessionRecorder& recorder = *settings->sessionRecorder();
    std::unique_ptr<QMenu> menu(view.makeSessionMenu(nullptr));
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("session.timer"))->isEnabled());
    view.addSessionBookmark(SessionBookmarkCategory::important);
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Start session recording before adding bookmarks."));
    menu->findChild<QAction*>(QStringLiteral("session.toggle"))->trigger();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(recorder.timerRunning());
    EXPECT_EQ(recorder.currentEventCount(), 1) << "the timer starts with the session";
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Session recording started"));
    menu.reset(view.makeSessionMenu(nullptr));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("session.toggle"))->text(), QStringLiteral("Save session"));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("session.bookmark.chapter"))->isEnabled());
    menu->findChild<QAction*>(QStringLiteral("session.bookmark.important"))->trigger();
    EXPECT_TRUE(toasts.takeLast().endsWith(QStringLiteral(" bookmark added")));
    menu->findChild<QAction*>(QStringLiteral("session.timer"))->trigger();
    EXPECT_FALSE(recorder.timerRunning());
    view.resetSessionTimer();
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Session timer reset"));
    EXPECT_EQ(recorder.currentEventCount(), 4);
    menu->findChild<QAction*>(QStringLiteral("session.toggle"))->trigger();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Session saved"));
    ASSERT_TRUE(recorder.session());
    EXPECT_EQ(recorder.session()->events.size(), 4);
    const QString folder = settings->sessionStorageURL()->toLocalFile();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath())) << qPrintable(folder);
    EXPECT_GE(QDir(folder).entryList({ QStringLiteral("session-*.json") }, QDir::Files).size(), 1);

    // The time code ticks only while the bar shows.
    EXPECT_TRUE(view.tickActive());
    view.hide();
    EXPECT_FALSE(view.tickActive());
}

TEST(DrawingChromeHost, ShortcutsPlaceThePaletteAtThePointer)
{
    LiveToolsHarness harness;
    AppSettings& settings = harness.settings();
    DrawingChromeHost& chrome = harness.delegate->drawingChrome();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    const auto pointAt = [&](const QPointF& qt) { harness.pointer = ScreenCoordinates::fromQt(qt); };

    // The chrome shortcut does nothing outside draw and presentation.
    pointAt(visible.center());
    chrome.toggleDrawingToolbarChromeFromShortcut();
    EXPECT_FALSE(chrome.toolbarWindow());

    settings.setMode(OverlayMode::draw);
    harness.runDeferred();
    DrawingToolbarWindow* palette = chrome.toolbarWindow();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(chrome.utilityBarWindow());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(chrome.utilityBarWindow()->isVisible());

    // Minimised, the chrome shortcut brings the palette back expanded around the pointer,
    // clamped 8 points inside the visible frame near an edge.
    chrome.toggleLectureToolsMinimized();
    EXPECT_TRUE(settings.lectureToolsMinimized());
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(chrome.utilityBarWindow()->width(), 96);
    pointAt(QPointF(visible.left() + 20, visible.bottom() - 20));
    chrome.toggleDrawingToolbarChromeFromShortcut();
    QCoreApplication::processEvents();
    EXPECT_FALSE(settings.lectureToolsMinimized());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->size(), DrawingToolbarWindow::expandedSize);
    const QRectF usable = DrawingToolbarWindow::usableVisibleRect(visible, QSizeF(970, 150), {});
    EXPECT_EQ(palette->geometry().left(), usable.left() + 8) << "not centred on the pointer: clamped";
    EXPECT_EQ(palette->geometry().bottom() + 1, visible.bottom() + 1 - 8);

    // Pressed again: compact around the pointer; again: expanded.
    pointAt(visible.center());
    chrome.toggleDrawingToolbarChromeFromShortcut();
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->size(), DrawingToolbarWindow::compactSize);
    EXPECT_LE((palette->geometry().center() - visible.center()).manhattanLength(), 2);

    // The draw shortcut while compact hides the capsule on its display and brings it back to the
    // pointer; drawing goes on.
    harness.delegate->drawingToolDisplay().toggleDrawFromShortcut();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(settings.mode(), OverlayMode::draw);
    pointAt(visible.center() + QPoint(100, 50));
    harness.delegate->drawingToolDisplay().toggleDrawFromShortcut();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_LE((palette->geometry().center() - (visible.center() + QPoint(100, 50))).manhattanLength(), 2);
    EXPECT_EQ(settings.mode(), OverlayMode::draw);

    chrome.toggleDrawingToolbarChromeFromShortcut();
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->size(), DrawingToolbarWindow::expandedSize);
    // Expanded, the draw shortcut ends drawing as before.
    harness.delegate->drawingToolDisplay().toggleDrawFromShortcut();
    EXPECT_EQ(settings.mode(), OverlayMode::none);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(chrome.utilityBarWindow()->isVisible());
}
