#include "Support/LanguageScope.h"

#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>

#include <gtest/gtest.h>

#include <QFile>

namespace {

class SystemSettingsLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeDesktopService>();
        desktop = fake.get();
        DesktopService::setShared(std::move(fake));
    }
    void TearDown() override { DesktopService::setShared(nullptr); }

    QString openedPage() const
    {
        if (desktop->openedUrls.isEmpty())
            return {};
        QFile file(desktop->openedUrls.last().toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    FakeDesktopService* desktop = nullptr;
    LanguageScope language;
};

}  // namespace

TEST_F(SystemSettingsLinkTest, EachAnchorOpensOurLinuxPage)
{
    language.setPreferred({"en"});
    const struct {
        bool (*open)();
        const char* anchor;
        const char* mentions;
    } cases[] = {
        {[] { return SystemSettingsLink::open(QLatin1String(SystemSettingsLink::accessibilityAnchor)); },
            "Privacy_Accessibility", "XTest"},
        {&SystemSettingsLink::screenRecording, "Privacy_ScreenCapture", "X11 session"},
        {&SystemSettingsLink::microphone, "Privacy_Microphone", "PipeWire"},
        {&SystemSettingsLink::camera, "Privacy_Camera", "/dev/video"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.open()) << c.anchor;
        const QUrl url = desktop->openedUrls.last();
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(url.toLocalFile(), SystemSettingsLink::helpPagePath(QLatin1String(c.anchor)));
        EXPECT_TRUE(url.toLocalFile().startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
        EXPECT_TRUE(openedPage().contains(QLatin1String(c.mentions))) << c.anchor;
    }
    EXPECT_EQ(desktop->openedUrls.size(), 4);
    EXPECT_TRUE(openedPage().contains(QLatin1String("group")));
}

TEST_F(SystemSettingsLinkTest, KoreanInterfaceGetsTheKoreanPage)
{
    language.setPreferred({"ko"});
    ASSERT_TRUE(SystemSettingsLink::open(QStringLiteral("Privacy_Microphone")));
    EXPECT_TRUE(openedPage().contains(QStringLiteral("마이크")));
}

TEST_F(SystemSettingsLinkTest, UnknownAnchorsOpenNothing)
{
    for (const char* anchor : {"Privacy_Automation", "../../../etc/passwd", "", "privacy_camera"})
        EXPECT_FALSE(SystemSettingsLink::open(QString::fromLatin1(anchor))) << anchor;
    EXPECT_TRUE(desktop->openedUrls.isEmpty());
    EXPECT_TRUE(SystemSettingsLink::helpPagePath(QStringLiteral("../x")).isEmpty());
}

TEST_F(SystemSettingsLinkTest, FailureOfTheDesktopIsReported)
{
    desktop->succeeds = false;
    EXPECT_FALSE(SystemSettingsLink::camera());
    EXPECT_EQ(desktop->openedUrls.size(), 1);
}
