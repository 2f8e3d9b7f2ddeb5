#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Tooltips/CaptureHoverTooltipCard.h>
#include <QuorlinCore/Tooltips/CaptureHoverTooltipController.h>
#include <QuorlinCore/Tooltips/CaptureHoverTooltipWindow.h>
#include <QuorlinCore/Tooltips/CapturePanelTooltipBridge.h>
#include <QuorlinCore/Tooltips/HoverPopover.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <gtest/gtest.h>

#include <PlatformModeScope.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

class HoverPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaClock::setSource([this] { return now; });
        // The click suppression is the process's; each case's clock starts over at the same time.
        CaptureHoverTooltipController::setSuppressedUntil(0);
        panel.setGeometry(100, 100, 300, 200);
        button = new QPushButton(QStringLiteral("Area"), &panel);
        button->setGeometry(20, 20, 80, 30);
        panel.show();
        popover = hoverPopover(button, QStringLiteral("Area Capture"),
            QStringLiteral("Drag over the part of the screen to capture."),
            {QStringLiteral("⌥"), QStringLiteral("⇧"), QStringLiteral("4")});
    }

    void TearDown() override
    {
        CaptureHoverTooltipController::setSuppressedUntil(0);
        MediaClock::setSource(nullptr);
    }

    QWidget* cardWindow() const { return CaptureHoverTooltipController::shared().window(); }

    const QuorlinTest::PlatformModeScope fakes { true };
    double now = 1000.0;
    QWidget panel;
    QPushButton* button = nullptr;
    HoverPopover* popover = nullptr;
};

}  // namespace

TEST_F(HoverPopoverTest, CardAppearsAfterThePointerRestsFor380Milliseconds)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    now += 0.379;
    EXPECT_FALSE(popover->delayTask().poll());
    EXPECT_FALSE(cardWindow()->isVisible());

    now += 0.001;
    EXPECT_TRUE(popover->delayTask().poll());
    EXPECT_TRUE(popover->isCardVisible());
    ASSERT_TRUE(cardWindow()->isVisible());
    EXPECT_EQ(WindowStacker::shared().level(cardWindow()), WindowLevel::hoverCard);
    EXPECT_TRUE(cardWindow()->windowFlags().testFlag(Qt::WindowTransparentForInput));

    // Under the button's centre, its top edge 8 below it, centred.
    const QRectF card = ScreenCoordinates::fromQt(QRectF(cardWindow()->geometry()));
    const QRectF anchor = popover->anchorRect();
    EXPECT_EQ(card.width(),
        CaptureHoverTooltipController::cardWidth(
            ScreenCoordinates::fromQt(QRectF(panel.screen()->availableGeometry()))));
    EXPECT_NEAR(card.bottom(), anchor.top() - 8, 0.5);
    EXPECT_NEAR(card.center().x(), anchor.center().x(), 0.5);
    EXPECT_GE(card.height(), 44);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(cardWindow()->isVisible());
}

TEST_F(HoverPopoverTest, LeavingEarlyShowsNothingAndReenteringRestartsTheDelay)
{
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &enter);
    now += 0.3;
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(popover->delayTask().isPending());

    QCoreApplication::sendEvent(button, &enter);
    now += 0.3;
    EXPECT_FALSE(popover->delayTask().poll());
    now += 0.08;
    EXPECT_TRUE(popover->delayTask().poll());
    EXPECT_TRUE(cardWindow()->isVisible());
}

TEST_F(HoverPopoverTest, ClickHidesTheCardAndKeepsEveryCardAwayForThreeSeconds)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    now += 0.38;
    ASSERT_TRUE(popover->delayTask().poll());
    ASSERT_TRUE(cardWindow()->isVisible());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    EXPECT_FALSE(cardWindow()->isVisible());

    // Another control's delay running out inside the 3 s hides instead of showing.
    auto* other = new QPushButton(QStringLiteral("Full"), &panel);
    other->setGeometry(120, 20, 80, 30);
    other->show();
    HoverPopover* otherPopover = hoverPopover(other, QStringLiteral("Full"), QStringLiteral("Whole display."));
    QCoreApplication::sendEvent(other, &enter);
    now += 2.5;
    EXPECT_TRUE(otherPopover->delayTask().poll());
    EXPECT_FALSE(cardWindow()->isVisible());

    // After 3 s cards come back.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(other, &leave);
    now += 0.6;
    QCoreApplication::sendEvent(other, &enter);
    now += 0.38;
    EXPECT_TRUE(otherPopover->delayTask().poll());
    EXPECT_TRUE(cardWindow()->isVisible());
    EXPECT_EQ(CaptureHoverTooltipController::shared().window()->card()->title(), QStringLiteral("Full"));
}

TEST_F(HoverPopoverTest, EmptyDescriptionNeverShowsACardAndZeroSuppressionBlocksNothing)
{
    auto* silent = new QPushButton(&panel);
    HoverPopover* none = hoverPopover(silent, QStringLiteral("Title only"), QString());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(silent, &enter);
    EXPECT_FALSE(none->delayTask().isPending());

    CapturePanelTooltipBridge::suppressBriefly(0);
    QCoreApplication::sendEvent(button, &enter);
    now += 0.38;
    EXPECT_TRUE(popover->delayTask().poll());
    EXPECT_TRUE(cardWindow()->isVisible());
    CapturePanelTooltipBridge::hide();
    EXPECT_FALSE(cardWindow()->isVisible());
}

TEST(CaptureHoverTooltipController, CardWidthAndPlacementStayInsideTheVisibleFrame)
{
    struct WidthCase {
        qreal frameWidth;
        qreal cardWidth;
    };
    for (const WidthCase& c : {WidthCase {1440, 220}, WidthCase {190, 180}, WidthCase {210, 194}, WidthCase {100, 180}})
        EXPECT_EQ(CaptureHoverTooltipController::cardWidth(QRectF(0, 0, c.frameWidth, 800)), c.cardWidth);

    const QSizeF card(220, 60);
    const QRectF frame(0, 0, 1440, 876);
    struct Case {
        const char* name;
        QRectF frame;
        QPointF anchor;
        QSizeF card;
        QPointF origin;
    };
    const Case cases[] = {
        {"under the centre", frame, {700, 400}, card, {590, 400 - 8 - 60}},
        {"flipped above near the bottom", frame, {700, 50}, card, {590, 58}},
        {"left edge", frame, {10, 400}, card, {8, 332}},
        {"right edge", frame, {1435, 400}, card, {1440 - 220 - 8, 332}},
        // A frame 190 wide: the card (180) does not fit with its margins; the right one wins.
        {"narrow frame", QRectF(1000, 0, 190, 876), {1095, 400}, QSizeF(180, 60), {1190 - 188, 332}},
        // Fits neither side: its bottom 8 above the frame's bottom...
        {"neither side", QRectF(0, 0, 1440, 200), {700, 100}, QSizeF(220, 90), {590, 8}},
        // ...unless its top would then pass the frame's top less 8.
        {"neither side, taller than the frame", QRectF(0, 0, 1440, 100), {700, 50}, QSizeF(220, 90), {590, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF origin
            = CaptureHoverTooltipController::cardOrigin(QRectF(c.anchor, QSizeF(0, 0)), c.frame, c.card);
        EXPECT_NEAR(origin.x(), c.origin.x(), 1e-9);
        EXPECT_NEAR(origin.y(), c.origin.y(), 1e-9);
    }
    EXPECT_EQ(CaptureHoverTooltipController::cardHeight(30), 44);
    EXPECT_EQ(CaptureHoverTooltipController::cardHeight(61.2), 62);
    EXPECT_EQ(CaptureHoverTooltipController::cardHeight(std::numeric_limits<qreal>::quiet_NaN()), 72);
}

TEST(CaptureHoverTooltipCard, LongDescriptionsWrapAndGrowTheCard)
{
    const QString title = QStringLiteral("Scroll Capture");
    const qreal one = CaptureHoverTooltipCard::fittingHeight(title, QStringLiteral("Short."), {}, 220);
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Scrolls the window and stitches the frames. ");
    const qreal many = CaptureHoverTooltipCard::fittingHeight(title, longText, {QStringLiteral("⌥")}, 220);
    EXPECT_GT(many, one + 60);
}
