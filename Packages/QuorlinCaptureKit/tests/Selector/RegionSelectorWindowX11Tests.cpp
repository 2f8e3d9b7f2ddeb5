#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinPlatform/Windows/LinuxWindowListService.h>

#include "Support/ForeignPictureWindow.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool isActive(WindowListService& windows, qint64 processId)
{
    const auto active = windows.activeWindow();
    return active && active->processId == processId;
}

class RegionSelectorWindowX11 : public ::testing::Test {
protected:
    void TearDown() override
    {
        xdotool({ QStringLiteral("keyup"), QStringLiteral("alt") });
        xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    }

    std::unique_ptr<RegionSelectorWindow> present()
    {
        auto window = std::make_unique<RegionSelectorWindow>(QGuiApplication::primaryScreen(),
            RegionSingleClickBehavior::windowOrCancel, RegionSelectorAccent::screenshot(), true,
            RegionSelectorHintText::english());
        window->onComplete = [this](const SelectionResult& result) { results_.append(result); };
        window->present();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle(), QuorlinTest::loadedMachineCeilingMs));
        return window;
    }

    QList<SelectionResult> results_;
};

} // namespace

TEST_F(RegionSelectorWindowX11, RealPointerAndKeysReachTheSelectorWhileTheUsersWindowStaysActive)
{
    QUORLIN_REQUIRE_X11();
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    ForeignPictureWindow fixture(QPoint(150, 150), picture, ForeignPictureWindow::Kind::managed);
    ASSERT_TRUE(fixture.isReady());
    LinuxWindowListService windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return isActive(windows, fixture.processId()); }))
        << "the window manager did not activate the fixture";

    // A drag released with Alt held: a recording of that rectangle.
    auto selector = present();
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("400") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("480") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("550") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("keydown"), QStringLiteral("alt") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("keyup"), QStringLiteral("alt") }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !results_.isEmpty(); }));
    EXPECT_EQ(results_.first().kind, SelectionResult::Kind::video());
    EXPECT_EQ(results_.first().rect, ScreenCoordinates::fromQt(QRectF(500, 400, 200, 150)));
    EXPECT_FALSE(selector->isVisible());
    EXPECT_TRUE(isActive(windows, fixture.processId())) << "the selector took the focus";

    // Escape reaches a selector through its keyboard grab, without the focus.
    results_.clear();
    selector = present();
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !results_.isEmpty(); }));
    EXPECT_TRUE(results_.first().isCancelled());
    EXPECT_TRUE(isActive(windows, fixture.processId()));
}
