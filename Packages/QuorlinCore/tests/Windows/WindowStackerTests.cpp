#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/FakeWindowStackingService.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

class WindowStackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto service = std::make_unique<FakeWindowStackingService>();
        fake = service.get();
        WindowStackingService::setShared(std::move(service));
    }
    void TearDown() override { WindowStackingService::setShared(nullptr); }

    std::unique_ptr<QWidget> window(int level)
    {
        auto w = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        w->resize(50, 50);
        WindowStacker::shared().setLevel(w.get(), level);
        return w;
    }

    FakeWindowStackingService* fake = nullptr;
};

}  // namespace

TEST_F(WindowStackerTest, KeepsVisibleWindowsInLevelOrderNewestOnTopWithinALevel)
{
    auto dialog = window(WindowLevel::quorlinDialogWindow);
    auto toastA = window(WindowLevel::feedback);
    auto panel = window(WindowLevel::capturePanel);
    auto toastB = window(WindowLevel::feedback);
    auto plain = window(WindowLevel::normal);
    for (QWidget* w : {dialog.get(), toastA.get(), panel.get(), toastB.get(), plain.get()})
        w->show();
    QCoreApplication::processEvents();

    const QList<QWidget*> expected {panel.get(), toastA.get(), toastB.get(), dialog.get()};
    EXPECT_EQ(WindowStacker::shared().stackOrder(), expected);
    ASSERT_FALSE(fake->restackCalls.isEmpty());
    const QList<QWindow*> sent = fake->restackCalls.last();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.first(), panel->windowHandle());
    EXPECT_EQ(sent.last(), dialog->windowHandle());
    // Everything above level 0 is in the above layer; an ordinary window is not.
    EXPECT_TRUE(fake->isKeptAbove(panel->windowHandle()));
    EXPECT_FALSE(fake->isKeptAbove(plain->windowHandle()));

    // Ordering the older toast front puts it over the newer one, still under the dialog.
    WindowStacker::shared().orderFront(toastA.get());
    EXPECT_EQ(WindowStacker::shared().stackOrder(),
        (QList<QWidget*> {panel.get(), toastB.get(), toastA.get(), dialog.get()}));
}

TEST_F(WindowStackerTest, ModalStateLowersBlockersAndGivesEachItsLevelBack)
{
    auto panel = window(WindowLevel::capturePanel);
    auto toolbar = window(WindowLevel::drawingToolPalette);
    auto hidden = window(WindowLevel::floating);
    auto dialog = std::make_unique<QWidget>();
    panel->show();
    toolbar->show();

    {
        WindowStacker::LevelRestore restore = WindowStacker::shared().beginModalState(dialog.get());
        EXPECT_EQ(WindowStacker::shared().level(panel.get()), WindowLevel::normal);
        EXPECT_EQ(WindowStacker::shared().level(toolbar.get()), WindowLevel::normal);
        EXPECT_EQ(WindowStacker::shared().level(hidden.get()), WindowLevel::floating);  // not visible: untouched
        EXPECT_EQ(WindowStacker::shared().level(dialog.get()), WindowLevel::quorlinDialogWindow);
        EXPECT_FALSE(fake->isKeptAbove(panel->windowHandle()));
        // A window that goes away meanwhile is simply skipped.
        toolbar.reset();
        restore.restore();
        restore.restore();  // only once
    }
    EXPECT_EQ(WindowStacker::shared().level(panel.get()), WindowLevel::capturePanel);
    EXPECT_TRUE(fake->isKeptAbove(panel->windowHandle()));
}
