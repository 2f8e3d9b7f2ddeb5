#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Tooltips/QuorlinTooltip.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipBubbleView.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipController.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipModifier.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <PlatformModeScope.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <limits>

TEST(QuorlinTooltip, BubbleSizeFollowsTheTextWithinItsLimits)
{
    const QSizeF oneWord = QuorlinTooltipBubbleView::preferredSize(QStringLiteral("Pen"), 280);
    EXPECT_EQ(oneWord.width(), 72);
    EXPECT_GE(oneWord.height(), 22);

    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("word ");
    const QSizeF wide = QuorlinTooltipBubbleView::preferredSize(longText, 280);
    EXPECT_LE(wide.width(), 280);
    EXPECT_GT(wide.width(), 200);
    EXPECT_GT(wide.height(), oneWord.height() * 2);
    // A non-finite maximum falls back to 180.
    EXPECT_LE(QuorlinTooltipBubbleView::preferredSize(longText, std::numeric_limits<qreal>::infinity()).width(), 180);

    EXPECT_EQ(QuorlinTooltipController::maximumBubbleWidth(QRectF(0, 0, 1440, 900)), 280);
    EXPECT_EQ(QuorlinTooltipController::maximumBubbleWidth(QRectF(0, 0, 100, 900)), 140);
    EXPECT_EQ(QuorlinTooltipController::maximumBubbleWidth(QRectF(0, 0, 200, 900)), 184);
}

TEST(QuorlinTooltip, BubbleTakesThePreferredSideAndFlipsWhenItHasNoRoom)
{
    const QRectF frame(0, 0, 1440, 876);
    const QSizeF size(100, 24);
    struct Case {
        const char* name;
        QRectF anchor;
        QuorlinTooltipPlacement placement;
        QPointF origin;
    };
    const Case cases[] = {
        {"above", {600, 400, 40, 30}, QuorlinTooltipPlacement::above, {570, 438}},
        {"below", {600, 400, 40, 30}, QuorlinTooltipPlacement::below, {570, 368}},
        {"below near the bottom flips up", {600, 10, 40, 30}, QuorlinTooltipPlacement::below, {570, 48}},
        {"above near the top flips down", {600, 840, 40, 30}, QuorlinTooltipPlacement::above, {570, 808}},
        {"below, room on neither side", {600, 10, 40, 850}, QuorlinTooltipPlacement::below, {570, 876 - 24 - 8}},
        {"above, room on neither side", {600, 10, 40, 850}, QuorlinTooltipPlacement::above, {570, 8}},
        {"right edge", {1420, 400, 20, 30}, QuorlinTooltipPlacement::above, {1440 - 100 - 8, 438}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuorlinTooltipController::bubbleOrigin(c.anchor, frame, size, c.placement), c.origin);
    }
}

TEST(QuorlinTooltip, ShowsAtOnceOnHoverAndHidesOnLeaveOrWhenDisabled)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    QWidget bar;
    bar.setGeometry(200, 300, 300, 60);
    auto* pen = new QPushButton(&bar);
    pen->setGeometry(10, 10, 40, 40);
    auto* eraser = new QPushButton(&bar);
    eraser->setGeometry(60, 10, 40, 40);
    bar.show();
    QuorlinTooltipModifier* penTip
        = quorlinTooltip(pen, QStringLiteral("Pen (P)"), QuorlinTooltipPlacement::above, true);
    QuorlinTooltipModifier* eraserTip
        = quorlinTooltip(eraser, QStringLiteral("Eraser"), QuorlinTooltipPlacement::above, false);

    QWidget* window = QuorlinTooltipController::shared().window();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pen, &enter);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(WindowStacker::shared().level(window), WindowLevel::tooltip);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    const QRectF bubble = ScreenCoordinates::fromQt(QRectF(window->geometry()));
    const QRectF anchor = penTip->anchorRect();
    EXPECT_NEAR(bubble.top(), anchor.bottom() + 8, 0.5);  // 8 above the button
    EXPECT_EQ(bubble.width(), QuorlinTooltipBubbleView::preferredSize(QStringLiteral("Pen (P)"), 280).width());

    // Entering a disabled control hides the bubble another one left.
    QCoreApplication::sendEvent(eraser, &enter);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(eraserTip->isHovering());

    QCoreApplication::sendEvent(pen, &enter);
    EXPECT_TRUE(window->isVisible());
    QCoreApplication::sendEvent(pen, &leave);
    EXPECT_FALSE(window->isVisible());

    QCoreApplication::sendEvent(pen, &enter);
    QuorlinTooltip::dismiss();
    EXPECT_FALSE(window->isVisible());
}
