// The controller's access checks over the fake permission service and a scripted camera: the
// screen-access flags across one run (first check only looks again, one alert, the restart offer
// after the help page), the webcam overlay following its setting (shown, hidden, refused, no
// camera), the field-setup walk-through and the input poll.
#include <QuorlinApp/Controller/PermissionFlows.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinPlatform/Camera/FakeCameraSource.h>
#include <QuorlinPlatform/Permissions/FakePermissionService.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include "CountingShell.h"

#include <gtest/gtest.h>

namespace {

struct FlowsRig {
    AppSettings settings;
    CountingShell shell;
    FakePermissionService* service = nullptr;
    std::unique_ptr<PermissionFlows> flows;
    QList<QuorlinAlert> alerts;
    QList<int> answers;
    QStringList helpPages;
    QStringList toasts;
    QList<std::pair<double, std::function<void()>>> scheduled;
    int relaunches = 0;
    int hotkeySetups = 0;
    bool microphoneAnswer = true;
    FakeCameraSource* camera = nullptr;

    FlowsRig()
    {
        auto fake = std::make_unique<FakePermissionService>();
        service = fake.get();
        PermissionService::setShared(std::move(fake));
        WebcamCameraAccess::setStatusProvider([] { return int(WebcamCameraAccess::authorized); });
        settings.setWebcamPIPEnabled(false);
        settings.setRecordingAudioDeviceUID(std::nullopt);
        settings.setWebcamDeviceUID(std::nullopt);
        flows = std::make_unique<PermissionFlows>(settings, shell);
        PermissionFlows::Hooks& hooks = flows->hooks;
        hooks.runAlert = [this](const QuorlinAlert& alert) {
            alerts << alert;
            return answers.isEmpty() ? QuorlinAlert::secondButtonReturn : answers.takeFirst();
        };
        hooks.openHelp = [this](const QString& anchor) {
            helpPages << anchor;
            return true;
        };
        hooks.showToast = [this](const QString& text, const QColor&, double) { toasts << text; };
        hooks.schedule = [this](double seconds, std::function<void()> fn) { scheduled.append({ seconds, fn }); };
        hooks.setupHotkeys = [this] { ++hotkeySetups; };
        hooks.relaunch = [this] {
            ++relaunches;
            return true;
        };
        hooks.ensureMicrophonePermission = [this](std::function<void()>) { return microphoneAnswer; };
        hooks.makeWebcamWindow = [this] {
            auto fake = std::make_unique<FakeCameraSource>();
            camera = fake.get();
            return std::make_unique<WebcamPIPWindow>(&settings, std::move(fake));
        };
    }
    ~FlowsRig()
    {
        flows.reset();
        WebcamCameraAccess::setStatusProvider({});
        FakeCameraSource::setScriptedCameras({ QStringLiteral("/dev/video0") });
        PermissionService::setShared(nullptr);
    }

    void runScheduled()
    {
        const auto pending = std::exchange(scheduled, {});
        for (const auto& entry : pending)
            entry.second();
    }
};

const QString message = QStringLiteral("Screen Recording permission required");
const QString information = QStringLiteral("To use Zoom, …");

} // namespace

TEST(PermissionFlows, ScreenAccessExplainsOnceAndOffersARestartAfterTheHelpPage)
{
    FlowsRig rig;
    rig.service->screenRecording = true;
    EXPECT_TRUE(rig.flows->ensureScreenRecordingPermission(message, information));
    EXPECT_TRUE(rig.alerts.isEmpty());

    rig.service->screenRecording = false;
    // First refusal of the run: looks again, says nothing, follows up after 4 s.
    EXPECT_FALSE(rig.flows->ensureScreenRecordingPermission(message, information));
    EXPECT_TRUE(rig.alerts.isEmpty());
    EXPECT_TRUE(rig.flows->awaitingScreenRecordingPermissionRequestResult);
    ASSERT_EQ(rig.scheduled.size(), 1);
    EXPECT_EQ(rig.scheduled[0].first, 4.0);
    // While awaiting, no alert either.
    EXPECT_FALSE(rig.flows->ensureScreenRecordingPermission(message, information));
    EXPECT_TRUE(rig.alerts.isEmpty());
    rig.runScheduled();
    EXPECT_FALSE(rig.flows->awaitingScreenRecordingPermissionRequestResult);

    // Now the caller's alert, once; then it stays suppressed.
    rig.answers = { QuorlinAlert::secondButtonReturn };
    EXPECT_FALSE(rig.flows->ensureScreenRecordingPermission(message, information));
    ASSERT_EQ(rig.alerts.size(), 1);
    EXPECT_EQ(rig.alerts[0].title, message);
    EXPECT_EQ(rig.alerts[0].text, information);
    EXPECT_EQ(rig.alerts[0].buttons, (QStringList { QStringLiteral("Open Settings"), QStringLiteral("Cancel") }));
    EXPECT_FALSE(rig.flows->ensureScreenRecordingPermission(message, information));
    EXPECT_EQ(rig.alerts.size(), 1);

    // The field setup clears the suppression; "Open Settings" opens our help page.
    rig.answers = { QuorlinAlert::firstButtonReturn };
    rig.flows->openFieldPermissionSetup();
    ASSERT_EQ(rig.alerts.size(), 2);
    EXPECT_EQ(rig.alerts[1].title, PermissionFlows::permissionSetupMessage());
    EXPECT_EQ(rig.helpPages, QStringList { QString::fromLatin1(SystemSettingsLink::screenCaptureAnchor) });
    EXPECT_TRUE(rig.flows->didOpenScreenRecordingSettings);

    // Coming back without access: the restart offer on the next turn, whose first button relaunches.
    rig.flows->applicationDidBecomeActive();
    EXPECT_FALSE(rig.flows->didOpenScreenRecordingSettings);
    ASSERT_EQ(rig.scheduled.size(), 1);
    EXPECT_EQ(rig.scheduled[0].first, 0.0);
    rig.answers = { QuorlinAlert::firstButtonReturn };
    rig.runScheduled();
    ASSERT_EQ(rig.alerts.size(), 3);
    EXPECT_EQ(rig.alerts[2].title, QStringLiteral("Quorlin needs to restart"));
    EXPECT_EQ(rig.relaunches, 1);

    // Access found: every flag is cleared.
    rig.service->screenRecording = true;
    rig.flows->suppressScreenRecordingPermissionAlert = true;
    rig.flows->applicationDidBecomeActive();
    EXPECT_FALSE(rig.flows->suppressScreenRecordingPermissionAlert);
}

TEST(PermissionFlows, TheWebcamOverlayFollowsItsSetting)
{
    FlowsRig rig;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        rig.settings.setWebcamPIPEnabled(true);
        rig.flows->applyWebcamState(true);
        WebcamPIPWindow* window = rig.flows->webcamWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(rig.camera->isRunning());
        rig.flows->applyWebcamState(false);
        EXPECT_EQ(rig.flows->webcamWindow(), window) << "the window is kept";
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(rig.camera->isRunning());
    }
    EXPECT_TRUE(rig.alerts.isEmpty());
    EXPECT_TRUE(rig.toasts.isEmpty());
    rig.flows->prepareForQuit();
    EXPECT_TRUE(rig.flows->webcamWindow()->hasPreparedForClose());
}

TEST(PermissionFlows, AnOverlayThatCannotShowSaysWhyAndTurnsItselfOff)
{
    const struct {
        const char* name;
        int status;
        bool hasCamera;
        QString alertText;
        QString toast;
    } cases[] = {
        { "node refused", WebcamCameraAccess::denied, true, PermissionFlows::cameraAlert(false).text, {} },
        { "unknown status", 7, true, PermissionFlows::cameraAlert(false).text, {} },
        { "policy", WebcamCameraAccess::restricted, true, PermissionFlows::cameraAlert(true).text, {} },
        { "no camera", WebcamCameraAccess::authorized, false, {}, QStringLiteral("No available webcam was found.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowsRig rig;
        const int status = c.status;
        WebcamCameraAccess::setStatusProvider([status] { return status; });
        if (!c.hasCamera)
            FakeCameraSource::setScriptedCameras({});
        rig.answers = { QuorlinAlert::firstButtonReturn };
        rig.settings.setWebcamPIPEnabled(true);
        rig.flows->applyWebcamState(true);
        EXPECT_FALSE(rig.settings.webcamPIPEnabled());
        if (c.alertText.isEmpty()) {
            EXPECT_TRUE(rig.alerts.isEmpty());
        } else {
            ASSERT_EQ(rig.alerts.size(), 1);
            EXPECT_EQ(rig.alerts[0].title, QStringLiteral("Camera permission required"));
            EXPECT_EQ(rig.alerts[0].text, c.alertText);
        }
        EXPECT_EQ(rig.toasts, c.toast.isEmpty() ? QStringList() : QStringList { c.toast });
        EXPECT_TRUE(!rig.flows->webcamWindow() || !rig.flows->webcamWindow()->isVisible());
    }
    EXPECT_TRUE(PermissionFlows::cameraAlert(false).text.contains(QStringLiteral("\"video\" group")));
}

TEST(PermissionFlows, ACameraTakenByAnotherProgramEndsTheOverlayWithAToast)
{
    FlowsRig rig;
    rig.settings.setWebcamPIPEnabled(true);
    rig.flows->applyWebcamState(true);
    ASSERT_TRUE(rig.camera && rig.camera->isRunning());
    rig.camera->breakDown(QStringLiteral("Device or resource busy"));
    EXPECT_FALSE(rig.settings.webcamPIPEnabled());
    EXPECT_EQ(rig.toasts,
        QStringList {
            QStringLiteral("The webcam cannot be used (another program may be using it): Device or resource busy") });
}

TEST(PermissionFlows, FieldSetupStopsAtTheFirstMissingAccess)
{
    const struct {
        const char* name;
        bool input;
        bool screen;
        bool microphoneSelected;
        bool microphone;
        bool webcam;
        int cameraStatus;
        QString alertTitle;
        bool ready;
    } cases[] = {
        { "input missing", false, true, false, true, false, 3, PermissionFlows::accessibilityGuideAlert().title,
            false },
        { "screen missing", true, false, false, true, false, 3, {}, false },
        { "microphone missing", true, true, true, false, false, 3, {}, false },
        { "all there", true, true, true, true, false, 3, {}, true },
        { "webcam on and allowed", true, true, false, true, true, 3, {}, true },
        { "webcam on, camera refused", true, true, false, true, true, 2, QStringLiteral("Camera permission required"),
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowsRig rig;
        rig.service->accessibility = c.input;
        rig.service->screenRecording = c.screen;
        rig.microphoneAnswer = c.microphone;
        if (c.microphoneSelected)
            rig.settings.setRecordingAudioDeviceUID(QStringLiteral("default"));
        rig.settings.setWebcamPIPEnabled(c.webcam);
        const int status = c.cameraStatus;
        WebcamCameraAccess::setStatusProvider([status] { return status; });
        rig.flows->openFieldPermissionSetup();
        EXPECT_EQ(rig.shell.panelHides, 1);
        if (c.alertTitle.isEmpty()) {
            EXPECT_TRUE(rig.alerts.isEmpty());
        } else {
            ASSERT_EQ(rig.alerts.size(), 1);
            EXPECT_EQ(rig.alerts[0].title, c.alertTitle);
        }
        EXPECT_EQ(rig.toasts.contains(QStringLiteral("Quorlin is ready.")), c.ready);
        EXPECT_EQ(rig.flows->isPollingAccessibility(), !c.input);
    }
}

TEST(PermissionFlows, TheInputPollSetsUpTheShortcutsOnceInputWorks)
{
    FlowsRig rig;
    rig.service->accessibility = false;
    rig.flows->checkAccessibilityAtLaunch();
    EXPECT_TRUE(rig.alerts.isEmpty()) << "launch says nothing";
    EXPECT_TRUE(rig.flows->isPollingAccessibility());
    rig.flows->accessibilityPollTick();
    EXPECT_EQ(rig.hotkeySetups, 0);
    rig.service->accessibility = true;
    rig.flows->accessibilityPollTick();
    EXPECT_EQ(rig.hotkeySetups, 1);
    EXPECT_FALSE(rig.flows->isPollingAccessibility());
    // A request while input works answers at once.
    EXPECT_TRUE(rig.flows->requestAccessibilityPermission(true));
    EXPECT_TRUE(rig.alerts.isEmpty());
}
