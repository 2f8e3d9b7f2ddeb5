#include <QuorlinCore/ViewKit/WindowVisibilityObserver.h>

#include <gtest/gtest.h>

TEST(WindowVisibilityObserver, FollowsShowHideCloseAndMovesBetweenWindows)
{
    QWidget first;
    QWidget second;
    auto* view = new QWidget(&first);
    QList<bool> reports;
    new WindowVisibilityObserver(view, [&](bool visible) { reports.append(visible); });
    // Attached to a window that is not shown yet.
    EXPECT_EQ(reports, (QList<bool> {false}));

    first.show();
    EXPECT_EQ(reports.last(), true);
    first.hide();
    EXPECT_EQ(reports.last(), false);
    first.show();
    first.close();
    EXPECT_EQ(reports.last(), false);

    // Moved into another (visible) window: reports that one and follows only it.
    second.show();
    first.show();
    reports.clear();
    view->setParent(&second);
    EXPECT_EQ(reports, (QList<bool> {true}));
    first.hide();
    EXPECT_EQ(reports, (QList<bool> {true}));
    second.hide();
    EXPECT_EQ(reports.last(), false);

    // Taken out of every window.
    second.show();
    reports.clear();
    view->setParent(nullptr);
    EXPECT_EQ(reports, (QList<bool> {false}));
    delete view;
}
