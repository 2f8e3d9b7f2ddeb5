#include <QuorlinCore/Feedback/FeedbackWindow.h>
#include <QuorlinCore/Feedback/QuorlinAnnounceView.h>
#include <QuorlinCore/Feedback/QuorlinAnnounceWindow.h>
#include <QuorlinCore/Feedback/QuorlinMascot.h>
#include <QuorlinCore/Feedback/QuorlinReadyView.h>
#include <QuorlinCore/Feedback/QuorlinReadyWindow.h>
#include <QuorlinCore/Feedback/ToastView.h>
#include <QuorlinCore/Feedback/ToastWindow.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <PlatformModeScope.h>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

void finishFade(FeedbackWindow* window)
{
    if (QVariantAnimation* fade = window->fadeAnimation())
        fade->setCurrentTime(fade->duration());
}

}  // namespace

TEST(TransientToast, FramesFollowTheirScreenFormulas)
{
    // A 1920 × 1080 display whose visible frame leaves out a 24-point bar at the top.
    const QRectF frame(0, 0, 1920, 1080);
    const QRectF visible(0, 0, 1920, 1056);
    EXPECT_EQ(TransientToast::toastFrame(visible), QRectF(800, 80, 320, 52));
    EXPECT_EQ(TransientToast::readyFrame(QuorlinReadyPlacement::corner, frame, visible),
        QRectF(1920 - 178 - 26, 1056 - 128 - 24, 178, 128));
    // Centred on the full frame, menu-bar strip included.
    EXPECT_EQ(TransientToast::readyFrame(QuorlinReadyPlacement::center, frame, visible), QRectF(871, 476, 178, 128));
    EXPECT_EQ(TransientToast::announcementFrame(frame), QRectF(700, 420, 520, 240));
    // A second display to the right with its own visible frame.
    EXPECT_EQ(TransientToast::toastFrame(QRectF(1920, 40, 1280, 760)), QRectF(2400, 120, 320, 52));
}

TEST(TransientToast, ToastSitsAtTheBottomCentreOfTheMainScreenClickThroughAtTheFeedbackLevel)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    QPointer<ToastWindow> toast = TransientToast::show(QStringLiteral("Saved"), QColor(48, 140, 255), 2.0);
    ASSERT_TRUE(toast);
    const QRectF visible = ScreenCoordinates::fromQt(QRectF(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_EQ(ScreenCoordinates::fromQt(QRectF(toast->geometry())), TransientToast::toastFrame(visible));
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(toast->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(toast->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(toast->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_EQ(WindowStacker::shared().level(toast), WindowLevel::feedback);
    EXPECT_EQ(toast->fadeInSeconds(), 0.18);
    EXPECT_EQ(toast->fadeOutSeconds(), 0.25);
    ASSERT_TRUE(toast->fadeTimer());
    EXPECT_EQ(toast->fadeTimer()->interval(), 2000);
    toast->close();
}

// A toast is as wide as its text needs, in every language, centred like the short one, and never
// wider than its display allows.
TEST(TransientToast, ToastIsSizedToItsText)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    const QString messages[] = {
        QStringLiteral("Saved"),
        QStringLiteral("Saved quorlin-capture-2026-12-12-22.41.07-area.png to Downloads"),
        QStringLiteral("저장됨: quorlin-capture-2026-12-12-22.41.07-area.png (다운로드 폴더)"),
    };
    const QRectF visible = ScreenCoordinates::fromQt(QRectF(QGuiApplication::primaryScreen()->availableGeometry()));
    for (const QString& message : messages) {
        SCOPED_TRACE(message.toStdString());
        QPointer<ToastWindow> toast = TransientToast::show(message, QColor(48, 140, 255), 2.0);
        ASSERT_TRUE(toast);
        const int text = QFontMetrics(ToastView::messageFont()).horizontalAdvance(message);
        EXPECT_GE(toast->geometry().width(), text + 2 * ToastView::sideMargin) << "the whole text fits";
        EXPECT_GE(toast->geometry().width(), ToastWindow::width);
        EXPECT_EQ(ScreenCoordinates::fromQt(QRectF(toast->geometry())),
            TransientToast::toastFrame(visible, toast->geometry().width()));
        toast->close();
    }
    EXPECT_EQ(ToastWindow::width, ToastWindow::widthFor(QStringLiteral("OK")));
    EXPECT_EQ(ToastWindow::widthFor(QString(400, QLatin1Char('W')), 900), 900) << "capped by the display";
}

TEST(TransientToast, AMessageWiderThanTheDisplayAllowsWrapsWholeInATallerToast)
{
    const QString messages[] = {
        QStringLiteral("파일을 저장하지 못해 클립보드에만 복사했습니다: 디스크에 공간이 없습니다"),
        QStringLiteral("បានចម្លងទៅក្ដារតម្បៀតខ្ទាស់តែប៉ុណ្ណោះ; មិនអាចរក្សាទុកឯកសារបានទេ: ថាសពេញហើយ"),
        QStringLiteral("Copied to the clipboard only; the file could not be saved: the disk is full"),
    };
    for (const QString& message : messages) {
        SCOPED_TRACE(message.toStdString());
        const QFontMetricsF metrics(ToastView::messageFont());
        constexpr int narrow = 360;
        ASSERT_GT(metrics.horizontalAdvance(message) + 2 * ToastView::sideMargin, narrow);
        const QSize size = ToastWindow::sizeFor(message, narrow);
        EXPECT_EQ(size.width(), narrow);
        EXPECT_GT(size.height(), ToastWindow::height) << "more than one line";
        // Every line is drawn inside the toast, nothing elided.
        const QRectF room(0, 0, narrow - 2 * ToastView::sideMargin, size.height() - 2 * ToastView::topMargin);
        const QRectF drawn = metrics.boundingRect(room, ToastView::textFlags, message);
        EXPECT_LE(drawn.height(), room.height());
        EXPECT_LE(drawn.width(), room.width() + 1);
        ToastWindow window(message, Qt::blue, narrow);
        EXPECT_EQ(window.size(), size);
        // Wide enough for one line, it is one line high, with room above and below the tallest
        // letters of the script.
        const QSize oneLine = ToastWindow::sizeFor(message, 4000);
        EXPECT_LT(oneLine.height(), size.height());
        EXPECT_GE(oneLine.height(), ToastWindow::height);
        EXPECT_LE(metrics.boundingRect(QRectF(0, 0, oneLine.width(), 1000), ToastView::textFlags, message).height(),
            oneLine.height() - 2 * ToastView::topMargin);
    }
}

TEST(TransientToast, ASecondToastLiesOnTopOfTheFirstAndEachEndsOnItsOwn)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    QPointer<ToastWindow> first = TransientToast::show(QStringLiteral("One"), Qt::blue, 2.0);
    QPointer<ToastWindow> second = TransientToast::show(QStringLiteral("Two"), Qt::blue, 3.0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->geometry(), second->geometry());
    const QList<QWidget*> order = WindowStacker::shared().stackOrder();
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0], first.data());
    EXPECT_EQ(order[1], second.data());

    // The first one's time is up: it fades out and goes, the second stays.
    first->fadeTimer()->start(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->isDismissing());
    finishFade(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->isDismissing());
    second->close();
}

TEST(TransientToast, FadeRunsFromZeroToOpaqueThenBackOut)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    QPointer<QuorlinAnnounceWindow> window = TransientToast::showQuorlinAnnouncement(
        QStringLiteral("Presentation mode needs a second display!\nSwitching to lesson production for now."), nullptr,
        4.5);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->fadeAnimation());
    EXPECT_EQ(window->fadeAnimation()->duration(), 220);
    EXPECT_DOUBLE_EQ(window->fadeAnimation()->startValue().toDouble(), 0.0);
    finishFade(window);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
    EXPECT_TRUE(window->announceView()->displayTimer());

    window->dismiss();
    EXPECT_FALSE(window->announceView()->displayTimer());
    EXPECT_EQ(window->fadeAnimation()->duration(), 320);
    finishFade(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST(TransientToast, ReadyBubbleAnimatesThirtyTimesASecondOnTheMediaClock)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    double now = 100.0;
    MediaClock::setSource([&] { return now; });
    QPointer<QuorlinReadyWindow> window
        = TransientToast::showQuorlinReady(QStringLiteral("Ready!"), nullptr, 1.65, QuorlinReadyPlacement::corner);
    ASSERT_TRUE(window);
    QuorlinReadyView* view = window->mascotView();
    ASSERT_TRUE(view->displayTimer());
    EXPECT_EQ(view->displayTimer()->interval(), 33);
    EXPECT_EQ(view->startTime(), 100.0);

    // The intro: the mascot grows from 70.56 to 84 points and rises by 16, then only bobs.
    const QSizeF bounds(178, 128);
    const auto start = QuorlinReadyView::frameAt(0, bounds);
    EXPECT_NEAR(start.mascot.height(), 70.56, 1e-9);
    EXPECT_NEAR(start.mascot.y(), 8, 1e-9);
    const auto grown = QuorlinReadyView::frameAt(0.34, bounds);
    EXPECT_NEAR(grown.mascot.height(), 84, 1e-9);
    EXPECT_NEAR(grown.mascot.width(), 84 * 140.0 / 150.0, 1e-9);
    EXPECT_NEAR(grown.mascot.right(), 178 - 18, 1e-9);
    EXPECT_NEAR(grown.mascot.y(), 8 + 16 + 2.4 * std::sin(8 * 0.34), 1e-9);
    EXPECT_EQ(grown.bubble, QRectF(18, 80, 92, 34));
    MediaClock::setSource(nullptr);
    window->close();
}

TEST(TransientToast, AnnouncementBubbleIsAtLeastEightyHighAndGrowsWithItsText)
{
    const QSizeF bounds(520, 240);
    const auto shortText = QuorlinAnnounceView::frameAt(1.0, bounds, QStringLiteral("Hi"));
    EXPECT_EQ(shortText.bubble.height(), 80);
    // Fully grown mascot: about 141.9 wide; the bubble starts 28 to its right, 30 from the edge.
    EXPECT_NEAR(shortText.mascot.width(), 152 * 140.0 / 150.0, 1e-9);
    EXPECT_NEAR(shortText.bubble.left(), 36 + 152 * 140.0 / 150.0 + 28, 1e-9);
    EXPECT_NEAR(shortText.bubble.right(), 490, 1e-9);
    EXPECT_NEAR(shortText.bubble.center().y(), 120, 1e-9);

    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("many words ");
    const auto tall = QuorlinAnnounceView::frameAt(1.0, bounds, longText);
    EXPECT_GT(tall.bubble.height(), 240);
    EXPECT_EQ(tall.text.width(), tall.bubble.width() - 36);
    EXPECT_NEAR(tall.text.top() - tall.bubble.top(), 18, 0.5);
}

TEST(QuorlinMascot, OutlineFillsItsDesignBoxWithFiveTentacles)
{
    const QPainterPath& path = QuorlinMascot::octopusPath();
    // 24 cubic curves of three elements each, after the move.
    EXPECT_EQ(path.elementCount(), 1 + 24 * 3);
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.left(), 60, 0.5);
    EXPECT_NEAR(box.right(), 200, 0.5);
    EXPECT_NEAR(box.top(), 56, 0.5);
    EXPECT_NEAR(box.bottom(), 206, 2.0);  // a tentacle tip curls slightly past the box
    EXPECT_EQ(QuorlinMascot::suckerDots().size(), 7);

    // Drawn into a 140 × 150 image: the body colour fills the head, the background stays clear
    // outside it, and the eyes are white.
    QImage image(140, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QuorlinMascot::draw(painter, QRectF(0, 0, 140, 150), 0);
    }
    const QColor head = image.pixelColor(68, 20);  // design (128, 76)
    EXPECT_EQ(head.red(), 255);
    EXPECT_NEAR(head.green(), 138, 2);
    EXPECT_EQ(image.pixelColor(47, 48), QColor(Qt::white));  // design (107, 104): white of the left eye
    EXPECT_LT(image.pixelColor(2, 2).alpha(), 20);  // outside the body, at most a trace of shadow
}
