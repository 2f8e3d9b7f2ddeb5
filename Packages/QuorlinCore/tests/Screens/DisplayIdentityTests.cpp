#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinPlatform/Screens/FakeDisplayService.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

class DisplayIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto service = std::make_unique<FakeDisplayService>();
        displays = service.get();
        DisplayService::setShared(std::move(service));
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override { DisplayService::setShared(nullptr); }

    DisplayInfo displayFor(quint32 id, bool builtIn) const
    {
        DisplayInfo info;
        info.id = id;
        info.name = screen->name();
        info.geometry = screen->geometry();
        info.primary = true;
        info.builtIn = builtIn;
        return info;
    }

    FakeDisplayService* displays = nullptr;
    QScreen* screen = nullptr;
};

} // namespace

TEST_F(DisplayIdentityTest, ScreenTakesItsDisplaysIdentity)
{
    displays->setDisplays({ displayFor(0xC0FFEEu, true) });
    EXPECT_EQ(DisplayIdentity::displayID(screen), 0xC0FFEEu);
    EXPECT_TRUE(DisplayIdentity::isBuiltIn(screen));

    displays->setDisplays({ displayFor(7, false) });
    EXPECT_EQ(DisplayIdentity::displayID(screen), 7u);
    EXPECT_FALSE(DisplayIdentity::isBuiltIn(screen));
}

TEST_F(DisplayIdentityTest, UnknownScreensHaveIdentifierZero)
{
    DisplayInfo elsewhere = displayFor(9, true);
    elsewhere.name = QStringLiteral("elsewhere");
    elsewhere.geometry.translate(10000, 0);
    displays->setDisplays({ elsewhere });
    EXPECT_EQ(DisplayIdentity::displayID(screen), 0u);
    EXPECT_FALSE(DisplayIdentity::isBuiltIn(screen));
    EXPECT_EQ(DisplayIdentity::displayID(nullptr), 0u);
    EXPECT_FALSE(DisplayIdentity::isBuiltIn(nullptr));
}
