#include <QuorlinCore/Permissions/PreferencesPermissions.h>
#include <QuorlinPlatform/Permissions/FakePermissionService.h>

#include <gtest/gtest.h>

TEST(PreferencesPermissions, EachQueryReportsItsOwnDevice)
{
    const struct {
        bool screen, microphone, camera;
    } cases[] = { { true, false, false }, { false, true, false }, { false, false, true }, { true, true, true } };
    for (const auto& c : cases) {
        auto service = std::make_unique<FakePermissionService>();
        service->screenRecording = c.screen;
        service->microphone = c.microphone;
        service->camera = c.camera;
        PermissionService::setShared(std::move(service));
        EXPECT_EQ(PreferencesPermissions::hasScreenRecordingAccess(), c.screen);
        EXPECT_EQ(PreferencesPermissions::hasMicrophoneAccess(), c.microphone);
        EXPECT_EQ(PreferencesPermissions::hasCameraAccess(), c.camera);
    }
    PermissionService::setShared(nullptr);
}
