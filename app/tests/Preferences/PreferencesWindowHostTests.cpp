#include "PreferencesTestSupport.h"

#include <QuorlinApp/Preferences/PreferencesView.h>
#include <QuorlinApp/Preferences/PreferencesWindowHost.h>
#include <QuorlinCore/Windows/WindowPlacement.h>

#include <gtest/gtest.h>

#include <QWidget>

TEST(PreferencesWindowHost, BuiltOnceClosingOnlyHides)
{
    StandardSettings settings;
    PreferencesWindowHost host(settings.get());
    int closes = 0;
    host.onClose = [&] { ++closes; };
    host.open();
    QWidget* first = host.window();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(host.view(), nullptr);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Quorlin Preferences"));
    // 900 by 680, or as much of it as the display holds: the window lies wholly on it.
    const QRect available = WindowPlacement::availableArea(nullptr);
    const QSize room = available.size().shrunkBy(WindowPlacement::assumedDecorations());
    EXPECT_EQ(first->size(), QSize(900, 680).boundedTo(room));
    EXPECT_EQ(host.view()->size(), first->size());
    EXPECT_TRUE(available.contains(QRect(first->pos(), first->size().grownBy(WindowPlacement::assumedDecorations()))));

    host.view()->setSelection(PreferencesTab::shortcuts);
    first->close();
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(closes, 1);

    host.open();
    EXPECT_EQ(host.window(), first);
    EXPECT_TRUE(host.isVisible());
    // The page chosen before is still chosen.
    EXPECT_EQ(host.view()->selection(), PreferencesTab::shortcuts);
}
