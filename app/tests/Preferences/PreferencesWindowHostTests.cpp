#include "PreferencesTestSupport.h"

#include <QuorlinApp/Preferences/PreferencesView.h>
#include <QuorlinApp/Preferences/PreferencesWindowHost.h>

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
    EXPECT_EQ(first->size(), QSize(900, 680));
    EXPECT_EQ(host.view()->size(), QSize(900, 680));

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
