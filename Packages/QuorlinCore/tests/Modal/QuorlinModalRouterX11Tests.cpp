#include "TestEnvironment.h"

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <TestEnvironment.h>
#include <WindowTitleBar.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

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

// An alert of a word or two is as wide as the window manager needs to show its title whole,
// beside its icon and buttons: Qt sizes a message box to its text and its title's bare width, and
// a short Korean or Khmer refusal left "Qu…in" of "Quorlin" in the title bar.
TEST(QuorlinModalRouterX11, AnAlertOfAFewWordsShowsItsTitleWhole)
{
    QUORLIN_REQUIRE_X11();
    const std::optional<qint64> whole = QuorlinTest::wholeTitleInk(QStringLiteral("Quorlin"));
    ASSERT_TRUE(whole && *whole > 0) << "no title bar to read";
    struct Case {
        const char* name;
        QString title;
        QString text;
        QString button;
    };
    const Case cases[] = {
        { "Korean", QStringLiteral("오류"), QStringLiteral("실패"), QStringLiteral("확인") },
        { "English", QStringLiteral("Error"), QStringLiteral("Failed"), QStringLiteral("OK") },
        { "Khmer", QStringLiteral("កំហុស"), QStringLiteral("បរាជ័យ"), QStringLiteral("យល់ព្រម") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<qint64> shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            const auto cleanup = qScopeGuard([box] { box->buttons().value(0)->click(); });
            ASSERT_TRUE(QTest::qWaitForWindowActive(box, QuorlinTest::loadedMachineCeilingMs));
            QTest::qWait(500);
            shown = QuorlinTest::titleInk(QuorlinTest::screenPicture(), QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
        });
        QuorlinModalRouter::alert({ c.title, c.text, QuorlinAlert::Style::warning, { c.button } });
        ASSERT_TRUE(shown) << "the alert has no title bar to read";
        EXPECT_GE(*shown, *whole * 9 / 10) << "the title is cut: " << *shown << " of " << *whole;
    }
}
