#include "Capture/FullScreenshot.h"

#include "Capture/RegionSelectorPresenter.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Drawing/DrawingWindow.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <memory>

FullScreenshot::FullScreenshot(AppSettings& settings, PerDisplayWindowSet& windows,
    PointerOverlaySuppression& suppression, RegionSelectorPresenter& selector, StillCaptureEngine& engine,
    QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windows_(windows)
    , suppression_(suppression)
    , selector_(selector)
    , engine_(engine)
{
}

QString FullScreenshot::noDisplayMessage()
{
    return L::t(
        QStringLiteral("캡쳐할 디스플레이를 찾을 수 없습니다"), QStringLiteral("No display available to capture."));
}

int FullScreenshot::chooseScreenshotScreen(const ScreenChoice& choice)
{
    const int count = int(choice.frames.size());
    const auto valid = [count](int index) { return index >= 0 && index < count; };
    if (choice.pointer) {
        for (int i = 0; i < count; ++i) {
            if (choice.frames.at(i).contains(*choice.pointer))
                return i;
        }
    }
    if (valid(choice.capturePanel))
        return choice.capturePanel;
    if (choice.lastDisplayID != 0) {
        const int last = int(choice.displayIDs.indexOf(choice.lastDisplayID));
        if (valid(last))
            return last;
    }
    if (valid(choice.statusItem))
        return choice.statusItem;
    if (valid(choice.main))
        return choice.main;
    return count > 0 ? 0 : -1;
}

QScreen* FullScreenshot::selectedScreenshotScreen()
{
    const QList<QScreen*> screens = hooks.screens ? hooks.screens() : QGuiApplication::screens();
    ScreenChoice choice;
    for (QScreen* screen : screens) {
        choice.frames.append(screen->geometry());
        choice.displayIDs.append(DisplayIdentity::displayID(screen));
    }
    choice.pointer = hooks.pointerLocation ? hooks.pointerLocation() : QCursor::pos();
    if (hooks.capturePanelWindow) {
        if (QWidget* panel = hooks.capturePanelWindow())
            choice.capturePanel = int(screens.indexOf(panel->screen()));
    }
    choice.lastDisplayID = settings_.screenshotDisplayID();
    if (hooks.statusItemScreen)
        choice.statusItem = int(screens.indexOf(hooks.statusItemScreen()));
    choice.main = int(screens.indexOf(hooks.mainScreen ? hooks.mainScreen() : QGuiApplication::primaryScreen()));
    const int index = chooseScreenshotScreen(choice);
    if (index < 0)
        return nullptr;
    QScreen* chosen = screens.at(index);
    settings_.setScreenshotDisplayID(DisplayIdentity::displayID(chosen));
    return chosen;
}

void FullScreenshot::captureScreenshotFull()
{
    QScreen* screen = selectedScreenshotScreen();
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    if (!screen) {
        if (hooks.showToast)
            hooks.showToast(noDisplayMessage());
        return;
    }
    settings_.setScreenshotDisplayID(DisplayIdentity::displayID(screen));
    quorlinLog(QStringLiteral("Quorlin: full screenshot display=%1").arg(screen->name()));
    performFullScreenshot(screen, {});
}

void FullScreenshot::captureScreenshotFullFromPanel()
{
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    PointerOverlaySuppression::Lease lease = suppression_.beginPointerOverlaySuppression();
    QPointer<FullScreenshot> self(this);
    selector_.presentRegionSelector(std::nullopt, RegionSingleClickBehavior::screen, RegionSelectorAccent::screenshot(),
        true, std::move(lease),
        [self](QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease held) {
            if (!self || result.isCancelled() || !screen) {
                held.end();
                return;
            }
            // Whatever kind of selection it was, the whole display it was made on is captured.
            self->settings_.setScreenshotDisplayID(DisplayIdentity::displayID(screen));
            auto lease = std::make_shared<PointerOverlaySuppression::Lease>(std::move(held));
            self->performFullScreenshot(screen, [lease] { lease->end(); });
        });
}

QList<QWidget*> FullScreenshot::collectOverlayWindows() const
{
    QList<QWidget*> list;
    const auto add = [&list](QWidget* window) {
        if (window && window->isVisible() && !list.contains(window))
            list.append(window);
    };
    if (hooks.capturePanelWindow)
        add(hooks.capturePanelWindow());
    if (hooks.toolWindows) {
        for (QWidget* window : hooks.toolWindows())
            add(window);
    }
    if (hooks.countdownWindow)
        add(hooks.countdownWindow());
    for (DrawingWindow* window : windows_.drawingWindows())
        add(window);
    for (OverlayWindow* window : windows_.overlayWindows())
        add(window);
    for (ZoomWindow* window : windows_.zoomWindows())
        add(window);
    for (QWidget* window : windows_.lectureBackdrops())
        add(window);
    return list;
}

void FullScreenshot::performFullScreenshot(QScreen* screen, std::function<void()> afterCapture)
{
    const OverlayMode savedMode = settings_.mode();
    // Weak: a window closed while the capture runs is not brought back.
    QList<QPointer<QWidget>> hidden;
    for (QWidget* window : collectOverlayWindows())
        hidden.append(window);
    suppression_.clearPointerOverlays();
    for (const QPointer<QWidget>& window : std::as_const(hidden))
        window->hide();

    QPointer<FullScreenshot> self(this);
    QPointer<QScreen> target(screen);
    auto capture = [self, target, hidden, savedMode, afterCapture = std::move(afterCapture)] {
        if (!self)
            return;
        const bool includeAppName = self->settings_.screenshotNaming() == ScreenshotNamingMode::withApp;
        auto finished = [self, hidden, savedMode, afterCapture](const std::optional<QUrl>& file) {
            if (!self)
                return;
            for (const QPointer<QWidget>& window : hidden) {
                if (!window)
                    continue;
                window->show();
                WindowStacker::shared().orderFront(window);
            }
            if (self->hooks.applyMode)
                self->hooks.applyMode(savedMode);
            if (self->hooks.refreshRecentCapturesNowAndSoon)
                self->hooks.refreshRecentCapturesNowAndSoon(file);
            // A failed full capture says nothing, unless its picture reached the clipboard alone.
            if (!file) {
                if (const std::optional<CaptureFileFailure> unsaved = self->engine_.lastFileFailure();
                    unsaved && self->hooks.showToast)
                    self->hooks.showToast(unsaved->message());
            } else if (self->hooks.applyScreenshotPostAction) {
                self->hooks.applyScreenshotPostAction(*file);
            }
            if (afterCapture)
                afterCapture();
        };
        self->engine_.captureScreen(target.data(), includeAppName, std::move(finished));
    };
    if (hooks.schedule)
        hooks.schedule(captureDelay, std::move(capture));
    else
        QTimer::singleShot(qRound(captureDelay * 1000), this, std::move(capture));
}
