#include "Capture/AreaScreenshot.h"

#include "Controller/PendingCaptureTracker.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Drawing/DrawingWindow.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {
using Lease = PointerOverlaySuppression::Lease;

bool holds(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}
} // namespace

AreaScreenshot::AreaScreenshot(AppSettings& settings, PerDisplayWindowSet& windows,
    PointerOverlaySuppression& suppression, PendingCaptureTracker& pending, StillCaptureEngine& engine,
    QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windows_(windows)
    , suppression_(suppression)
    , pending_(pending)
    , engine_(engine)
{
}

AreaScreenshot::~AreaScreenshot()
{
    delete countdownWindow_.data();
}

QString AreaScreenshot::captureFailedMessage()
{
    return L::t(QStringLiteral("캡쳐에 실패했습니다"), QStringLiteral("Capture failed"), QString());
}

qsizetype AreaScreenshot::countdownDisplayIndex(const QList<QRectF>& frames, qsizetype mainIndex, const QRectF& region)
{
    const QPointF centre = region.center();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (holds(frames.at(i), centre))
            return i;
    }
    if (mainIndex >= 0 && mainIndex < frames.size())
        return mainIndex;
    return frames.isEmpty() ? -1 : 0;
}

void AreaScreenshot::performAreaScreenshot(
    const QRectF& region, double delay, Lease lease, std::function<void()> afterCapture)
{
    if (delay > 0)
        startCountdown(region, delay, std::move(lease), std::move(afterCapture));
    else
        captureNow(region, std::move(lease), std::move(afterCapture));
}

void AreaScreenshot::startCountdown(const QRectF& region, double delay, Lease lease, std::function<void()> afterCapture)
{
    const QList<QScreen*> screens = hooks.screens ? hooks.screens() : QGuiApplication::screens();
    QList<QRectF> frames;
    for (const QScreen* screen : screens)
        frames.append(ScreenCoordinates::fromQt(QRectF(screen->geometry())));
    const qsizetype mainIndex = screens.indexOf(hooks.mainScreen ? hooks.mainScreen() : QGuiApplication::primaryScreen());
    const qsizetype index = countdownDisplayIndex(frames, mainIndex, region);
    if (index < 0) {
        // Nothing to count on: the capture is dropped without a word.
        if (afterCapture)
            afterCapture();
        lease.end();
        return;
    }

    QPointer<AreaScreenshot> self(this);
    auto window = std::make_shared<QPointer<CountdownOverlayWindow>>();
    auto onFinish = [self, window, region, afterCapture] {
        if (!self)
            return;
        Lease held;
        if (*window && self->countdownWindow_ == *window) {
            held = self->pending_.countdownFinished();
        } else if (*window) {
            // A newer countdown replaced this one (and its lease came back then).
            (*window)->deleteLater();
        }
        self->performAreaScreenshot(region, 0, std::move(held), afterCapture);
    };
    QScreen* const screen = screens.at(index);
    const int seconds = static_cast<int>(delay);
    *window = hooks.makeCountdown ? hooks.makeCountdown(screen, seconds, std::move(onFinish))
                                  : new CountdownOverlayWindow(screen, seconds, std::move(onFinish));
    if (!*window) {
        if (afterCapture)
            afterCapture();
        lease.end();
        return;
    }

    if (countdownWindow_ && !countdownWindow_->isVisible())
        countdownWindow_->deleteLater();
    countdownWindow_ = *window;
    pending_.countdownStarted([window] { return *window && (*window)->isVisible(); },
        [self, window] {
            if (*window) {
                (*window)->cancel();
                (*window)->deleteLater();
            }
            if (self && self->countdownWindow_ == *window)
                self->countdownWindow_ = nullptr;
        },
        {}, std::move(lease));
    (*window)->start();
}

void AreaScreenshot::hideLiveWindows()
{
    for (OverlayWindow* window : windows_.overlayWindows())
        window->hide();
    for (DrawingWindow* window : windows_.drawingWindows())
        window->hide();
    for (ZoomWindow* window : windows_.zoomWindows())
        window->hide();
    for (QWidget* window : windows_.lectureBackdrops())
        window->hide();
    if (hooks.orderOutToolWindows)
        hooks.orderOutToolWindows();
}

void AreaScreenshot::captureNow(const QRectF& region, Lease lease, std::function<void()> afterCapture)
{
    const OverlayMode savedMode = settings_.mode();
    suppression_.clearPointerOverlays();
    hideLiveWindows();

    QPointer<AreaScreenshot> self(this);
    auto held = std::make_shared<Lease>(std::move(lease));
    auto capture = [self, region, held, afterCapture, savedMode] {
        if (!self)
            return;
        const bool includeAppName = self->settings_.screenshotNaming() == ScreenshotNamingMode::withApp;
        self->engine_.captureRect(
            region, includeAppName, [self, held, afterCapture, savedMode](const std::optional<QUrl>& file) {
                if (self)
                    self->captureFinished(savedMode, file, std::move(*held), afterCapture);
            });
    };
    if (engine_.leavesOutOwnWindows())
        capture();
    else if (hooks.schedule)
        hooks.schedule(captureDelay, std::move(capture));
    else
        QTimer::singleShot(qRound(captureDelay * 1000), this, std::move(capture));
}

void AreaScreenshot::captureFinished(
    OverlayMode savedMode, const std::optional<QUrl>& file, Lease lease, const std::function<void()>& afterCapture)
{
    if (!suppression_.isSuppressed()) {
        for (OverlayWindow* window : windows_.overlayWindows())
            WindowStacker::shared().orderFront(window);
    }
    if (hooks.applyMode)
        hooks.applyMode(savedMode);
    if (hooks.refreshRecentCapturesNowAndSoon)
        hooks.refreshRecentCapturesNowAndSoon(file);
    if (!file) {
        const std::optional<CaptureFileFailure> unsaved = engine_.lastFileFailure();
        if (hooks.showToast)
            hooks.showToast(unsaved ? unsaved->message() : captureFailedMessage());
    } else if (hooks.applyScreenshotPostAction) {
        hooks.applyScreenshotPostAction(*file);
    }
    if (afterCapture)
        afterCapture();
    lease.end();
}
