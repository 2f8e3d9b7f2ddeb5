// The tool capsule and its tray on a real X display, clicked through XTest as a presenter would:
// each control used several times in one run.
#include "../Settings/SettingsHarness.h"

#include <QuorlinApp/Presentation/ToolCapsule/PresentationPropertyTray.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsule.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsuleView.h>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipBubbleView.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipController.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipWindow.h>

#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

bool clickToolAt(const QPoint& global)
{
    if (!X11Test::movePointerTo(global.x(), global.y()))
        return false;
    QTest::qWait(30);
    return X11Test::clickButton(1);
}

QPoint centreOf(ChromeItemSurface* surface, const QString& id)
{
    const auto rect = surface->itemRect(id);
    return rect ? surface->mapToGlobal(rect->center().toPoint()) : QPoint(-1, -1);
}

} // namespace

TEST(PresentationToolCapsuleX11, PresenterPicksToolsColoursAndOptions)
{
    setPreferredAppLanguage(AppLanguage::english);
    SettingsHarness harness;
    auto settings = harness.make();
    settings->setMode(OverlayMode::presentation);
    settings->setDrawTool(DrawingTool::brush);
    settings->setDrawOpacity(1.0);

    // A bare stand-in for the chrome panel: placed where asked, never focused.
    QWidget panel(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* view = new PresentationToolCapsuleView(*settings, &panel);
    panel.resize(view->preferredSize());
    QObject::connect(view, &PresentationToolCapsuleView::preferredSizeChanged, &panel, [&](QSize size) {
        panel.resize(size);
        view->resize(size);
    });
    panel.move(200, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel.geometry().topLeft() == QPoint(200, 100); }));
    QSignalSpy sizes(view, &PresentationToolCapsuleView::preferredSizeChanged);
    const QColor green = QuorlinPalette::drawingColorPalette().at(4).color;
    const QColor red = QuorlinPalette::drawingColorPalette().at(1).color;

    for (int round = 0; round < 3; ++round) {
        // The green swatch, then red, then green again.
        ASSERT_TRUE(clickToolAt(centreOf(view->tray(), QStringLiteral("swatch.5"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings->drawColor() == green; })) << round;
        ASSERT_TRUE(clickToolAt(centreOf(view->tray(), QStringLiteral("swatch.2"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings->drawColor() == red; })) << round;

        // The eraser takes the tray away and the panel shrinks; the pen brings both back.
        ASSERT_TRUE(clickToolAt(centreOf(view->capsule(), QStringLiteral("tool.eraser"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel.height() == 64; })) << round;
        EXPECT_EQ(settings->drawTool(), DrawingTool::eraser);
        EXPECT_FALSE(view->tray()->isVisible());
        ASSERT_TRUE(clickToolAt(centreOf(view->capsule(), QStringLiteral("tool.brush"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel.height() == 122; })) << round;
        EXPECT_TRUE(view->tray()->isVisible());

        // The opacity menu opens under its button; a click on a row sets it.
        ASSERT_TRUE(clickToolAt(centreOf(view->tray(), QStringLiteral("menu.opacity"))));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return view->tray()->currentMenu() && view->tray()->currentMenu()->isVisible();
        })) << round;
        QMenu* menu = view->tray()->currentMenu();
        QAction* half = menu->actions().at(round % 2 == 0 ? 2 : 1);
        const double expected = round % 2 == 0 ? 0.5 : 0.75;
        ASSERT_TRUE(clickToolAt(menu->mapToGlobal(menu->actionGeometry(half).center())));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings->drawOpacity() == expected; })) << round;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view->tray()->currentMenu(); })) << round;
    }
    EXPECT_EQ(sizes.count(), 6);

    // Hovering the pen shows its bubble with the Linux keys.
    ASSERT_TRUE(X11Test::movePointerTo(centreOf(view->capsule(), QStringLiteral("tool.brush")).x(),
        centreOf(view->capsule(), QStringLiteral("tool.brush")).y()));
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QuorlinTooltipController::shared().window()->isVisible(); }));
    EXPECT_EQ(QuorlinTooltipController::shared().bubbleView()->text(), QStringLiteral("Brush (P · Alt+P)"));
    ASSERT_TRUE(X11Test::movePointerTo(5, 900));
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return !QuorlinTooltipController::shared().window()->isVisible(); }));
}
