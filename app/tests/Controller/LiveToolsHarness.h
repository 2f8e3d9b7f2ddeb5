#pragma once

#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/HotkeyDispatcher.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Controller/PermissionFlows.h>
#include <QuorlinApp/Controller/PointerBroadcaster.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>
#include <QuorlinPlatform/Permissions/FakePermissionService.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinPlatform/Screens/FakeDisplayService.h>

#include <PlatformModeScope.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <utility>
#include <vector>

// A launched application delegate on the offscreen platform with the platform's fakes: a
// scriptable input monitor, one display matching Qt's screen, a private hotkey registry, a
// scripted clock and pointer, screen access the test grants or refuses (asked through the
// delegate's own access checks), and deferred work that runs only when the test says so.
class LiveToolsHarness {
public:
    // The platform's answer to "may the screen be read", as the test sets it; counts the asks.
    class ScriptedPermissions : public FakePermissionService {
    public:
        explicit ScriptedPermissions(LiveToolsHarness& harness)
            : harness_(harness)
        {
        }
        bool hasScreenRecordingAccess() override
        {
            ++harness_.permissionRequests;
            return harness_.screenCaptureAllowed;
        }

    private:
        LiveToolsHarness& harness_;
    };

    static constexpr quint32 C = GlobalInputModifier::ctrl;
    static constexpr quint32 S = GlobalInputModifier::shift;
    static constexpr quint32 A = GlobalInputModifier::alt;

    explicit LiveToolsHarness(const QString& edition = QStringLiteral("combo"))
    {
        BuildInformation::setOverride(QString::fromLatin1(BuildInformation::editionKey), edition);
        auto displays = std::make_unique<FakeDisplayService>();
        QScreen* screen = QGuiApplication::primaryScreen();
        DisplayInfo display;
        display.id = 7;
        display.name = screen->name();
        display.geometry = screen->geometry();
        display.primary = true;
        displays->setDisplays({ display });
        DisplayService::setShared(std::move(displays));
        PermissionService::setShared(std::make_unique<ScriptedPermissions>(*this));

        AppDelegate::Environment environment;
        environment.makeInputMonitor = [this] {
            auto fake = std::make_unique<FakeGlobalInputMonitor>();
            monitor = fake.get();
            return fake;
        };
        environment.hotkeyRegistry = &registry;
        delegate = std::make_unique<AppDelegate>(environment);
        delegate->setScheduler(
            [this](double seconds, std::function<void()> fn) { pending.emplace_back(seconds, std::move(fn)); });
        delegate->hotkeyDispatcher().setClock([this] { return now; });
        delegate->pointerBroadcaster().setClock([this] { return now; });
        delegate->pointerBroadcaster().setPointerLocationSource([this] { return pointer; });
        // An explanation of refused access is answered "Cancel".
        delegate->permissionFlows().hooks.runAlert = [this](const QuorlinAlert&) {
            ++permissionAlerts;
            return QuorlinAlert::secondButtonReturn;
        };
        delegate->applicationDidFinishLaunching();
        BuildInformation::resetOverrides();
    }

    ~LiveToolsHarness()
    {
        delegate->applicationWillTerminate();
        delegate.reset();
        DisplayService::setShared(nullptr);
        PermissionService::setShared(nullptr);
    }

    AppSettings& settings() { return *delegate->settings(); }
    ModeController& modes() { return delegate->modeController(); }

    // Runs the work deferred to the next turn (repeatedly, as long as more arrives).
    int runDeferred()
    {
        int ran = 0;
        for (int round = 0; round < 10 && !pending.empty(); ++round) {
            auto tasks = std::exchange(pending, {});
            for (auto& [delay, fn] : tasks) {
                if (delay == 0) {
                    fn();
                    ++ran;
                } else {
                    pending.emplace_back(delay, std::move(fn));
                }
            }
            if (std::none_of(pending.begin(), pending.end(), [](const auto& task) { return task.first == 0; }))
                break;
        }
        return ran;
    }

    // A key press through every path the desktop offers, then the deferred turn.
    void press(quint16 keyCode, quint32 modifiers = 0)
    {
        monitor->pressKey(keyCode, modifiers);
        runDeferred();
    }

    bool grabbed(quint16 keyCode, quint32 modifiers) const
    {
        return monitor->grabbedKeys.contains(GlobalKeyGrab { keyCode, modifiers });
    }

    // First, so that it covers the delegate from its making to its end.
    const QuorlinTest::PlatformModeScope fakes { true };
    HotkeyRegistry registry;
    FakeGlobalInputMonitor* monitor = nullptr;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::pair<double, std::function<void()>>> pending;
    double now = 1000.0;
    QPointF pointer { 100, 100 };
    bool screenCaptureAllowed = true;
    int permissionRequests = 0;
    int permissionAlerts = 0;
};
