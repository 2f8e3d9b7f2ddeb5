#include "TestEnvironment.h"

#include <QuorlinCore/Feedback/ToastWindow.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// An ordinary window that counts the presses it receives.
class ClickTarget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool clickAt(const QPoint& point)
{
    return QProcess::execute(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                   QStringLiteral("click"), QStringLiteral("1") })
        == 0;
}

} // namespace

TEST(TransientToastX11, ToastIsPlacedOnTheScreenAndClicksPassThroughIt)
{
    QUORLIN_REQUIRE_X11();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect expected = ScreenCoordinates::toQt(
        TransientToast::toastFrame(ScreenCoordinates::fromQt(QRectF(screen->availableGeometry()))))
                               .toRect();

    // A window right under where the toast will be.
    ClickTarget target;
    target.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    target.setGeometry(expected.adjusted(-40, -40, 40, 40));
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, QuorlinTest::loadedMachineCeilingMs));

    QPointer<ToastWindow> toast = TransientToast::show(QStringLiteral("Through me"), Qt::blue, 30.0);
    ASSERT_TRUE(toast);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast, QuorlinTest::loadedMachineCeilingMs));
    EXPECT_EQ(toast->geometry(), expected);
    QWindow* handle = toast->windowHandle();
    EXPECT_TRUE(WindowStackingService::shared().isOverrideRedirect(handle));
    // The toast lies over the target window...
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return WindowStackingService::shared().stackingOrder({ target.windowHandle(), handle })
            == (QList<QWindow*> { target.windowHandle(), handle });
    })) << "WindowStackingService::shared().stackingOrder({target.windowHandle(), handle})";

    // ...yet a click on its middle reaches the window below.
    ASSERT_TRUE(clickAt(expected.center()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return target.presses == 1; })) << "target.presses";
    toast->close();
}
