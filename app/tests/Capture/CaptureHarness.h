#pragma once

#include <QuorlinApp/Capture/AreaCaptureCommand.h>
#include <QuorlinApp/Capture/AreaScreenshot.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/StillCaptureEngine.h>
#include <QuorlinApp/Capture/RegionSelectorPresenter.h>
#include <QuorlinApp/Capture/ScreenshotPostActions.h>
#include <QuorlinApp/Capture/SelectorBackgroundCapture.h>
#include <QuorlinApp/Controller/PendingCaptureTracker.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinApp/Controller/ScreenAccessCheck.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <gtest/gtest.h>

#include <PlatformModeScope.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <utility>
#include <vector>

// The capture commands over real overlay and magnifier windows, with every timer, the screenshot
// engine, the clipboard, the toasts and the mode application recorded instead of acting.
struct CaptureHarness {
    struct Task {
        double seconds;
        std::function<void()> fn;
    };
    struct EngineCall {
        QRectF rect;
        bool includeAppName;
        StillCaptureEngine::Completion completion;
    };
    struct ScreenCall {
        const QScreen* screen;
        StillCaptureEngine::Completion completion;
    };
    struct WindowCall {
        quint32 window;
        std::optional<QString> appName;
        StillCaptureEngine::Completion completion;
    };
    struct ModeApplied {
        OverlayMode mode;
        int suppressionDepth;
    };
    // Windows the set closes on its way out go on the next turn of the event loop; this member,
    // destroyed after the set and before the settings the windows read, deletes them then.
    struct DeferredDeletes {
        ~DeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    };

    // What the hooks record; declared first, so that it outlives the commands, the tracker and the
    // suppression, whose destruction still calls the hooks.
    std::vector<Task> scheduled;
    std::vector<EngineCall> engineCalls;
    std::vector<ScreenCall> screenCalls;
    std::vector<WindowCall> windowCalls;
    std::vector<ModeApplied> modesApplied;
    QStringList toasts;
    QStringList copied;
    int grabs = 0;
    // Whether the engine's pictures leave out our windows (then nothing waits for them to go).
    bool picturesLeaveOutOwnWindows = false;
    // Why the engine's latest file could not be written (none: it was, or no image was taken).
    std::optional<CaptureFileFailure> fileFailure;

    // The screenshot engine: each capture waits for the test to complete it.
    struct RecordedEngine : StillCaptureEngine {
        explicit RecordedEngine(CaptureHarness& harness)
            : h(harness)
        {
        }
        void captureRect(const QRectF& rect, bool includeAppName, Completion completion) override
        {
            h.engineCalls.push_back({ rect, includeAppName, std::move(completion) });
        }
        void captureScreen(const QScreen* screen, bool, Completion completion) override
        {
            h.screenCalls.push_back({ screen, std::move(completion) });
        }
        void captureWindow(const DesktopWindowInfo& window, const std::optional<QString>& appName, bool,
            Completion completion) override
        {
            h.windowCalls.push_back({ window.id, appName, std::move(completion) });
        }
        bool leavesOutOwnWindows() const override { return h.picturesLeaveOutOwnWindows; }
        std::optional<CaptureFileFailure> lastFileFailure() const override { return h.fileFailure; }
        CaptureHarness& h;
    };

    // The screen-reading check every window and scrolling capture asks first (granted unless a test
    // says otherwise), with the texts of the latest question.
    struct ScriptedScreenAccess : ScreenAccessCheck {
        bool granted = true;
        int asked = 0;
        QString message;
        bool ensureScreenRecordingPermission(const QString& text, const QString&) override
        {
            ++asked;
            message = text;
            return granted;
        }
    };

    // First, so that it covers the windows from their making to their end.
    const QuorlinTest::PlatformModeScope fakes { true };
    AppSettings settings;
    ScriptedScreenAccess screenAccess;
    RecordedEngine engine { *this };
    DeferredDeletes deferredDeletes;
    PerDisplayWindowSet windows;
    PointerOverlaySuppression suppression { windows };
    PendingCaptureTracker pending;
    QStringList alerts;
    CaptureCommands commands { settings, windows, suppression, pending, screenAccess, engine };

    CaptureHarness()
        : windows({
            [this](QScreen* s) { return new OverlayWindow(s, &settings); },
            {},
            [this](QScreen* s) { return new ZoomWindow(s, &settings); },
            {},
        })
    {
        windows.rebuild(QGuiApplication::screens());
        suppression.onLifted = [this] { commands.hooks.applyMode(settings.mode()); };
        pending.showCancelledToast = [this] { toasts << QStringLiteral("Cancelled"); };

        CaptureCommands::Hooks& hooks = commands.hooks;
        hooks.schedule = [this](double seconds, std::function<void()> fn) {
            scheduled.push_back({ seconds, std::move(fn) });
        };
        hooks.applyMode = [this](OverlayMode mode) { modesApplied.push_back({ mode, suppression.depth() }); };
        hooks.showToast = [this](const QString& text) { toasts << text; };
        hooks.hideCapturePanel = [] {};
        // A capture whose file the fakes never wrote is refused in an alert by the editor that
        // would open it: recorded here, never run as a dialog nobody answers.
        QuorlinModalRouter::setRunAlert([this](QMessageBox& box) {
            alerts << box.text();
            return 0;
        });
        commands.areaCapture().hooks.copyToClipboard = [this](const QString& text) { copied << text; };
        commands.selectorBackgrounds().hooks.hasScreenCaptureAccess = [] { return true; };
        commands.selectorBackgrounds().hooks.grabDisplay = [this](const QScreen*, QString*) {
            ++grabs;
            return std::optional<QImage>(QImage(8, 8, QImage::Format_RGB32));
        };
    }

    ~CaptureHarness()
    {
        QuorlinModalRouter::setRunAlert(nullptr);
        // Windows closed by the commands go on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the tasks queued for exactly this delay (and, for 0, those they queue in turn).
    int run(double seconds)
    {
        int ran = 0;
        for (bool again = true; again;) {
            again = false;
            auto tasks = std::exchange(scheduled, {});
            for (Task& task : tasks) {
                if (task.seconds == seconds) {
                    task.fn();
                    ++ran;
                    again = seconds == 0;
                } else {
                    scheduled.push_back(std::move(task));
                }
            }
        }
        return ran;
    }

    QList<RegionSelectorWindow*> selectors() const { return commands.regionSelector().regionSelectorWindows(); }

    // The first selector reports a result, as a drag, a pick or Escape in it would.
    void select(const SelectionResult& result)
    {
        const QList<RegionSelectorWindow*> open = selectors();
        ASSERT_FALSE(open.isEmpty());
        ASSERT_TRUE(open.first()->onComplete);
        open.first()->onComplete(result);
    }

    bool overlaysShown() const
    {
        for (OverlayWindow* window : windows.overlayWindows()) {
            if (!window->isVisible())
                return false;
        }
        return !windows.overlayWindows().isEmpty();
    }
};
