#include "TestEnvironment.h"

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TEST(QuorlinModalRouterX11, AlertEndsAboveAFloatingPanelWhoseLevelComesBackAfterwards)
{
    QUORLIN_REQUIRE_X11();
    auto& service = WindowStackingService::shared();

    // A floating panel in the window manager's above layer, where the alert will open.
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setGeometry(700, 350, 520, 380);
    WindowStacker::shared().setLevel(&panel, WindowLevel::capturePanel);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return service.isKeptAbove(panel.windowHandle()); }));

    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const auto cleanup = qScopeGuard([box] { box->buttons().value(0)->click(); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box, QuorlinTest::loadedMachineCeilingMs));
        QWindow* boxHandle = box->windowHandle();
        EXPECT_EQ(WindowStacker::shared().level(box), WindowLevel::quorlinDialogWindow);
        EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::normal);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return service.isKeptAbove(boxHandle); }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return service.stackingOrder({ panel.windowHandle(), boxHandle })
                == (QList<QWindow*> { panel.windowHandle(), boxHandle });
        })) << "service.stackingOrder({panel.windowHandle(), boxHandle})";
        checked = true;
    });
    QuorlinModalRouter::alert({ QStringLiteral("Update check failed"), QStringLiteral("Server error (HTTP 500)"),
        QuorlinAlert::Style::warning, { QStringLiteral("OK") } });

    EXPECT_TRUE(checked);
    EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::capturePanel);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return service.isKeptAbove(panel.windowHandle()); }));
}
