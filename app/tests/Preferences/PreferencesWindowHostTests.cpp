#include <QuorlinApp/Preferences/PreferencesWindowHost.h>

#include <gtest/gtest.h>

#include <QWidget>

TEST(PreferencesWindowHost, BuiltOnceClosingOnlyHides)
{
    PreferencesWindowHost host;
    int closes = 0;
    host.onClose = [&] { ++closes; };
    host.open();
    QWidget* first = host.window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Quorlin Preferences"));
    EXPECT_EQ(first->size(), QSize(900, 680));

    first->close();
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(closes, 1);

    host.open();
    EXPECT_EQ(host.window(), first);
    EXPECT_TRUE(host.isVisible());
}
