#include "ScrollCapture/ScrollCaptureController.h"

#include "Screenshot/CaptureSaving.h"
#include "Screenshot/PngEncoder.h"
#include "ScrollCapture/ScrollCaptureControlWindow.h"
#include "ScrollCapture/ScrollCaptureSettingsProviding.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Input/GlobalInputMonitor.h>
#include <QuorlinPlatform/Input/PointerInjector.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>
#include <QuorlinPlatform/Windows/WindowListService.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QString t(const char* ko, const char* en)
{
    return L::t(QString::fromUtf8(ko), QString::fromUtf8(en), QString());
}

QString rectString(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

ScrollCaptureController::Environment ScrollCaptureController::defaultEnvironment()
{
    Environment e;
    e.now = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return double(clock.nsecsElapsed()) / 1e9;
    };
    e.schedule = [](double seconds, QObject* context, std::function<void()> fn) {
        QTimer::singleShot(int(std::lround(seconds * 1000)), context, std::move(fn));
    };
    auto source = std::shared_ptr<DisplayFrameSource>();
    e.grab = [source](const QRect& rect, const QSize& size, QString* error) mutable {
        if (!source)
            source = DisplayFrameSource::create();
        DisplayFrameSource::Error failure;
        QImage image = source->grab(rect, size, DisplayFrameSource::Filter(), &failure);
        if (image.isNull() && error)
            *error = failure.description;
        return image;
    };
    e.detectTarget = [](const QPoint& point) -> std::optional<Target> {
        const qint64 own = QCoreApplication::applicationPid();
        for (const DesktopWindowInfo& window : WindowListService::shared().windowsFrontToBack()) {
            if (!window.normalLayer || window.processId == own)
                continue;
            if (window.frame.width() < 80 || window.frame.height() < 80 || !window.frame.contains(point))
                continue;
            return Target { window.id, window.processId };
        }
        return std::nullopt;
    };
    e.activateWindow = [](quint32 id) { WindowStackingService::shared().activateForeign(id); };
    e.makeInjector = [] { return PointerInjector::create(); };
    e.makeMonitor = [] { return GlobalInputMonitor::create(); };
    e.captureDirectory = [] { return CaptureStorage::defaultCaptureDirectory(); };
    e.currentDateTime = [] { return QDateTime::currentDateTime(); };
    e.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    return e;
}

ScrollCaptureController::ScrollCaptureController(
    ScrollCaptureSettingsProviding& settings, Environment environment, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , env_(std::move(environment))
{
}

ScrollCaptureController::~ScrollCaptureController()
{
    ++generation_;
    if (stitch_)
        stitch_->discard = true;
    releaseMonitor();
    if (panel_)
        delete panel_.data();
}

void ScrollCaptureController::schedule(double seconds, std::function<void()> fn)
{
    if (env_.schedule)
        env_.schedule(seconds, this, std::move(fn));
    else
        QTimer::singleShot(int(std::lround(seconds * 1000)), this, std::move(fn));
}

double ScrollCaptureController::now() const
{
    return env_.now ? env_.now() : 0;
}

void ScrollCaptureController::setStatus(const QString& text)
{
    if (panel_)
        panel_->setStatus(text);
}

void ScrollCaptureController::setCount()
{
    if (panel_)
        panel_->setCount(int(frames_.size()));
}

QRect ScrollCaptureController::nativeRect() const
{
    return ServerPixels::toServer(ScreenCoordinates::toQt(captureRect_), captureScreen_);
}

QRect ScrollCaptureController::nativeScreenRect() const
{
    return ServerPixels::displayRect(captureScreen_);
}

QPoint ScrollCaptureController::nativeCentre() const
{
    return QRectF(nativeRect()).center().toPoint();
}

void ScrollCaptureController::begin(QScreen* screen, const QRectF& region)
{
    captureScreen_ = screen;
    captureRect_ = region;
    frames_.clear();
    lastKeptProfile_.reset();
    injector_ = env_.makeInjector ? env_.makeInjector() : nullptr;
    const bool canPost = injector_ && injector_->isAvailable();
    quorlinLog(QStringLiteral("Quorlin ScrollCapture: begin display=%1 screenFrame=%2 region=%3")
                   .arg(screen ? DisplayIdentity::displayID(screen) : 0)
                   .arg(rectString(screen ? ScreenCoordinates::fromQt(QRectF(screen->geometry())) : QRectF()))
                   .arg(rectString(region)));
    // Auto mode needs XTEST; without it the capture is interactive, without a message.
    isAutoMode_ = settings_.scrollCaptureAutoScroll() && canPost;

    // The listener belongs to the capture: Escape for the panel, the wheel for the loop.
    if (env_.makeMonitor) {
        monitor_ = env_.makeMonitor();
        if (monitor_) {
            connect(monitor_.get(), &GlobalInputMonitor::scrolled, this,
                [this](double v, double h, const QPoint& at) { observeScroll(v, h, at); });
            monitor_->start();
        }
    }

    QPointer<ScrollCaptureController> self(this);
    auto guarded = [self](void (ScrollCaptureController::*method)()) {
        return [self, method] {
            if (self)
                (self.data()->*method)();
        };
    };
    panel_ = new ScrollCaptureControlWindow(
        settings_.scrollCaptureInterval(), isAutoMode_, guarded(&ScrollCaptureController::startInteractiveCapturing),
        guarded(&ScrollCaptureController::stopAndStitch), guarded(&ScrollCaptureController::cancel), [](bool) {},
        monitor_.get());
    panel_->schedule = env_.schedule;
    panel_->orderFrontRegardless();
    panel_->positionOutside(ScreenCoordinates::toQt(captureRect_), captureScreen_);

    if (isAutoMode_)
        startAutoCapturing();
    else
        startInteractiveCapturing();
}

void ScrollCaptureController::installScrollActivityMonitors()
{
    observedScrollSequence_ = 0;
    observedScrollMagnitude_ = 0;
    lastObservedScrollAt_ = now();
    monitoring_ = true;
}

void ScrollCaptureController::removeScrollActivityMonitors()
{
    monitoring_ = false;
}

void ScrollCaptureController::releaseMonitor()
{
    monitoring_ = false;
    if (!monitor_)
        return;
    monitor_->disconnect(this);
    if (panel_)
        monitor_->disconnect(panel_);
    monitor_->stop();
    monitor_.reset();
}

void ScrollCaptureController::observeScroll(double vertical, double horizontal, const QPoint& nativePosition)
{
    if (!monitoring_ || !isCapturing_ || isAutoMode_)
        return;
    // Through the capture's display: the wheel counts just beside the region too.
    const QPointF point = ScreenCoordinates::fromQt(ServerPixels::toGlobal(
        QPointF(nativePosition), captureScreen_ ? captureScreen_->geometry().topLeft() : QPoint(),
        ServerPixels::ratioOf(captureScreen_)));
    const QRectF grown = captureRect_.adjusted(-18, -18, 18, 18);
    const double v = std::abs(vertical);
    const double h = std::abs(horizontal);
    if (!grown.contains(point) || (v < 0.5 && h < 0.5))
        return;
    ++observedScrollSequence_;
    observedScrollMagnitude_ += std::max(v, h);
    lastObservedScrollAt_ = now();
}

void ScrollCaptureController::grabFrame(GrabDone done)
{
    if (panel_ && panel_->isVisible()) {
        // The panel leaves the screen for the moment of the grab (where pictures would show it).
        panel_->orderOut();
        QPointer<ScrollCaptureController> self(this);
        schedule(panelHideDelay, [self, done = std::move(done)]() mutable {
            if (self)
                self->grabAttempt(1, true, std::move(done));
        });
        return;
    }
    grabAttempt(1, false, std::move(done));
}

void ScrollCaptureController::grabAttempt(int attempt, bool panelHidden, GrabDone done)
{
    QString error;
    QImage image;
    const QRect native = nativeRect();
    const QRect clipped = native.intersected(nativeScreenRect());
    if (!captureScreen_) {
        error = QStringLiteral("Selected display not found among the displays");
    } else if (clipped.width() < 1 || clipped.height() < 1) {
        error = QStringLiteral("Computed sourceRect is outside selected display: ") + rectString(native);
    } else {
        // At the display's own scale: one picture pixel a screen pixel (a larger picture adds
        // memory, not detail).
        image = env_.grab ? env_.grab(clipped, clipped.size(), &error) : QImage();
    }
    if (image.isNull()) {
        quorlinLog(QStringLiteral("Quorlin ScrollCapture: screen grab failed (attempt %1, display=%2) — %3")
                       .arg(attempt)
                       .arg(captureScreen_ ? DisplayIdentity::displayID(captureScreen_) : 0)
                       .arg(error));
        if (attempt < grabAttempts) {
            QPointer<ScrollCaptureController> self(this);
            schedule(grabRetryDelay, [self, attempt, panelHidden, done = std::move(done)]() mutable {
                if (self)
                    self->grabAttempt(attempt + 1, panelHidden, std::move(done));
            });
            return;
        }
    }
    if (panelHidden && panel_) {
        panel_->orderFrontRegardless();
        panel_->positionOutside(ScreenCoordinates::toQt(captureRect_), captureScreen_);
    }
    done(image, error);
}

void ScrollCaptureController::captureOneFrame(std::function<void()> then)
{
    if (!captureScreen_) {
        then();
        return;
    }
    QPointer<ScrollCaptureController> self(this);
    grabFrame([self, then = std::move(then)](const QImage& image, const QString& error) {
        if (!self)
            return;
        if (!image.isNull()) {
            self->frames_.append({ image, std::nullopt });
            self->lastKeptProfile_.reset();
            self->setCount();
        } else {
            quorlinLog(QStringLiteral("Quorlin ScrollCapture: frame failed — ") + error);
            if (self->frames_.isEmpty())
                self->setStatus(
                    t("첫 프레임 캡쳐에 실패했어요. 다시 시도 중…", "Failed to capture first frame. Retrying…"));
        }
        then();
    });
}

std::optional<int> ScrollCaptureController::expectedScrollDeltaPixels(
    double magnitude, int imageHeight, double regionHeight)
{
    if (magnitude < 8 || regionHeight <= 0)
        return std::nullopt;
    const int h = imageHeight;
    const double scale = double(h) / std::max(regionHeight, 1.0);
    const int raw = int(std::round(magnitude * scale));
    const int minDelta = std::max(int(h * 0.006), 12);
    const int maxDelta = std::max(h - std::max(int(h * 0.12), 64), minDelta);
    const int upper = std::min(std::max(int(h * 0.55), minDelta), maxDelta);
    return std::min(std::max(raw, minDelta), upper);
}

int ScrollCaptureController::autoStepPixels(double regionHeight, int autoStep)
{
    const int perHeight = std::clamp(autoStep, 2, 6);
    return std::max(int(regionHeight) / perHeight, 40);
}

double ScrollCaptureController::autoInterval(double interval)
{
    return std::max(interval, 0.35);
}

int ScrollCaptureController::notchesForPixels(int pixels)
{
    return std::max(1, int(std::lround(double(pixels) / notchPoints)));
}

void ScrollCaptureController::startInteractiveCapturing()
{
    if (isCapturing_)
        return;
    isCapturing_ = true;
    installScrollActivityMonitors();
    if (panel_)
        panel_->setCount(0);
    setStatus(t("스크롤하세요 · 3초 멈추면 자동 종료", "Scroll now · auto-stops after 3s idle"));
    maxFrames_ = std::clamp(settings_.scrollCaptureMaxFrames(), 20, 200);
    const quint64 generation = ++generation_;
    if (!captureScreen_) {
        loopEnded(generation);
        return;
    }
    if (env_.detectTarget)
        target_ = env_.detectTarget(nativeCentre());
    QPointer<ScrollCaptureController> self(this);
    captureOneFrame([self, generation] {
        if (!self || self->loopCancelled(generation))
            return;
        self->count_ = int(self->frames_.size());
        self->failures_ = self->frames_.isEmpty() ? 1 : 0;
        self->lastSeq_ = self->observedScrollSequence_;
        self->lastMag_ = self->observedScrollMagnitude_;
        self->keptMag_ = self->lastMag_;
        self->turnNotShown_ = false;
        self->rejoinMessage_.reset();
        self->idle_ = firstIdleLimit;
        self->interactiveTick(generation);
    });
}

void ScrollCaptureController::interactiveTick(quint64 generation)
{
    if (loopCancelled(generation))
        return;
    if (count_ >= maxFrames_) {
        reachFrameLimit(generation);
        return;
    }
    QPointer<ScrollCaptureController> self(this);
    schedule(tick, [self, generation] {
        if (self && !self->loopCancelled(generation))
            self->interactiveStep(generation);
    });
}

void ScrollCaptureController::interactiveStep(quint64 generation)
{
    const quint64 seq = observedScrollSequence_;
    const double mag = observedScrollMagnitude_;
    const double at = now();
    if (seq == lastSeq_) {
        const int remaining = std::max(0, int(idle_ - (at - lastObservedScrollAt_)));
        const QString idle
            = L::t(QStringLiteral("대기 중… ") + QString::number(remaining) + QStringLiteral("초 후 종료"),
                QStringLiteral("Idle… auto-stop in ") + QString::number(remaining) + QStringLiteral("s"), QString());
        // A step that could not be joined keeps its word on the panel; the count-down goes under it.
        setStatus(rejoinMessage_ ? *rejoinMessage_ + QLatin1Char('\n') + idle : idle);
        if (at - lastObservedScrollAt_ >= idle_) {
            quorlinLog(QStringLiteral("Quorlin ScrollCapture: interactive auto-stop (idle)"));
            loopEnded(generation);
            return;
        }
        // The wheel turned but the last grab did not show it: a program busy elsewhere draws its
        // scrolled page late. Without more input, look again until it shows (or the idle time ends
        // the capture), or the page would end before the last turn.
        if (!turnNotShown_) {
            interactiveTick(generation);
            return;
        }
    }
    QPointer<ScrollCaptureController> self(this);
    grabFrame([self, generation, seq, mag](const QImage& image, const QString& error) {
        if (!self || self->loopCancelled(generation))
            return;
        ScrollCaptureController& c = *self;
        if (image.isNull()) {
            quorlinLog(QStringLiteral("Quorlin ScrollCapture: frame failed — ") + error);
            c.setStatus(t("프레임 캡쳐 실패… 다시 시도 중", "Frame capture failed… retrying"));
            if (c.failures_ == 3) {
                quorlinLog(
                    QStringLiteral("Quorlin ScrollCapture: interactive capture abort after repeated frame failures"));
                c.loopEnded(generation);
                return;
            }
            ++c.failures_;
        } else {
            // A frame is kept only when the stitcher can join it to the last kept one: the counter
            // counts what the joined page will hold.
            const ScrollStepMatch::Kind step
                = c.frames_.isEmpty() ? ScrollStepMatch::Kind::moved : c.stepFromLastKept(image);
            c.turnNotShown_ = step == ScrollStepMatch::Kind::unchanged;
            if (step == ScrollStepMatch::Kind::noOverlap || step == ScrollStepMatch::Kind::ambiguous) {
                c.cannotJoin(step);
            } else if (step != ScrollStepMatch::Kind::moved) {
                // Back on the last kept frame (or a turn not drawn yet): scrolling on joins again.
                c.rejoinMessage_.reset();
                c.setStatus(
                    t("스크롤 입력 감지됨 · 화면 변화를 확인 중", "Input detected · checking for visible movement"));
            } else {
                c.rejoinMessage_.reset();
                // The distance since the last kept frame: a turn whose grab was dropped as unchanged
                // is still to come in this one.
                const double sinceKept = std::max(0.0, mag - c.keptMag_);
                c.frames_.append(
                    { image, expectedScrollDeltaPixels(sinceKept, image.height(), c.captureRect_.height()) });
                c.keptMag_ = mag;
                c.setCount();
                c.setStatus(t("스크롤 감지됨 · 계속 스크롤하세요", "Scrolling · keep going"));
                ++c.count_;
                c.failures_ = 0;
            }
        }
        c.lastSeq_ = seq;
        c.lastMag_ = mag;
        // Counted from the teacher's last scroll, never from the panel's word: after a step that
        // could not be joined there is time to read it and scroll back.
        c.idle_ = c.rejoinMessage_ ? rejoinIdleLimit : idleLimit;
        c.interactiveTick(generation);
    });
}

void ScrollCaptureController::startAutoCapturing()
{
    if (isCapturing_ || !captureScreen_)
        return;
    isCapturing_ = true;
    if (panel_)
        panel_->setCount(0);
    setStatus(t("자동 스크롤 시작…", "Auto-scrolling…"));
    interval_ = autoInterval(settings_.scrollCaptureInterval());
    steps_ = std::clamp(settings_.scrollCaptureMaxFrames(), 5, 200);
    stepPixels_ = autoStepPixels(captureRect_.height(), settings_.scrollCaptureAutoStep());
    notchesPerStep_ = notchesForPixels(stepPixels_);
    const quint64 generation = ++generation_;
    QPointer<ScrollCaptureController> self(this);
    auto afterActivation = [self, generation] {
        if (!self || self->loopCancelled(generation))
            return;
        if (self->injector_)
            self->injector_->warpPointer(self->nativeCentre());
        self->captureOneFrame([self, generation] {
            if (!self || self->loopCancelled(generation))
                return;
            self->failures_ = self->frames_.isEmpty() ? 1 : 0;
            self->stalledOnce_ = false;
            self->step_ = 0;
            self->autoStep(generation);
        });
    };
    target_ = env_.detectTarget ? env_.detectTarget(nativeCentre()) : std::nullopt;
    if (target_ && env_.activateWindow) {
        env_.activateWindow(target_->windowId);
        schedule(activationDelay, afterActivation);
    } else {
        afterActivation();
    }
}

void ScrollCaptureController::autoStep(quint64 generation)
{
    if (loopCancelled(generation))
        return;
    if (step_ >= steps_) {
        reachFrameLimit(generation);
        return;
    }
    // X11 cannot post a pixel scroll to one program: the wheel turns under the pointer, as
    // many notches as come closest to the step; the stitcher measures the real shift.
    if (injector_)
        injector_->scrollNotches(notchesPerStep_);
    QPointer<ScrollCaptureController> self(this);
    schedule(interval_, [self, generation] {
        if (self && !self->loopCancelled(generation))
            self->autoAfterSleep(generation);
    });
}

void ScrollCaptureController::autoAfterSleep(quint64 generation)
{
    if (!captureScreen_) {
        loopEnded(generation);
        return;
    }
    QPointer<ScrollCaptureController> self(this);
    grabFrame([self, generation](const QImage& image, const QString& error) {
        if (!self || self->loopCancelled(generation))
            return;
        ScrollCaptureController& c = *self;
        const int index = c.step_;
        if (image.isNull()) {
            quorlinLog(QStringLiteral("Quorlin ScrollCapture: frame failed — ") + error);
            c.setStatus(t("프레임 캡쳐 실패… 다시 시도 중", "Frame capture failed… retrying"));
            if (++c.failures_ >= 4) {
                quorlinLog(QStringLiteral("Quorlin ScrollCapture: auto capture abort after repeated frame failures"));
                c.loopEnded(generation);
                return;
            }
            c.setStatus(t("자동 스크롤 중…", "Auto-scrolling…"));
            c.stalledOnce_ = false;
        } else if (const ScrollStepMatch::Kind step
                   = c.frames_.isEmpty() ? ScrollStepMatch::Kind::moved : c.stepFromLastKept(image);
                   step == ScrollStepMatch::Kind::noOverlap || step == ScrollStepMatch::Kind::ambiguous) {
            if (c.notchesPerStep_ > 1) {
                // Too long a step: back to the last kept picture, and on in half steps.
                if (c.injector_)
                    c.injector_->scrollNotches(-c.notchesPerStep_);
                c.notchesPerStep_ = std::max(1, c.notchesPerStep_ / 2);
                quorlinLog(QStringLiteral("Quorlin ScrollCapture: step too long to join; %1 notches a step now")
                               .arg(c.notchesPerStep_));
                c.setStatus(t("한 번에 너무 많이 넘어가요 · 더 작게 스크롤하는 중…",
                    "Steps too long to join · scrolling in smaller steps…"));
            } else {
                // One notch already jumps past the picture (a pager's page): the capture ends with
                // what is joined, and the panel says where for a moment before stitching.
                c.cannotJoin(step);
                c.endAfterNotice(generation);
                return;
            }
        } else if (step != ScrollStepMatch::Kind::moved) {
            const int k = c.stalledOnce_ ? 2 : 1;
            c.setStatus(L::t(QStringLiteral("스크롤 정지 감지 ") + QString::number(k) + QStringLiteral("/2"),
                QStringLiteral("Stall detected ") + QString::number(k) + QStringLiteral("/2"), QString()));
            if (c.stalledOnce_) {
                quorlinLog(QStringLiteral("Quorlin ScrollCapture: auto-stop at frame %1 (stall)").arg(index + 1));
                c.loopEnded(generation);
                return;
            }
            c.stalledOnce_ = true;
        } else {
            c.frames_.append(
                { image, expectedScrollDeltaPixels(c.stepPixels_, image.height(), c.captureRect_.height()) });
            c.setCount();
            c.setStatus(t("자동 스크롤 중…", "Auto-scrolling…"));
            c.failures_ = 0;
            c.stalledOnce_ = false;
        }
        ++c.step_;
        c.autoStep(generation);
    });
}

ScrollStepMatch::Kind ScrollCaptureController::stepFromLastKept(const QImage& image)
{
    if (!lastKeptProfile_)
        lastKeptProfile_ = ScrollStepMatch::profile(frames_.last().image);
    auto profile = ScrollStepMatch::profile(image);
    const ScrollStepMatch match = ScrollStepMatch::measure(*lastKeptProfile_, *profile);
    if (match.kind == ScrollStepMatch::Kind::moved)
        lastKeptProfile_ = std::move(profile); // the frame is about to be kept
    return match.kind;
}

void ScrollCaptureController::cannotJoin(ScrollStepMatch::Kind reason)
{
    const int kept = int(frames_.size());
    quorlinLog(QStringLiteral("Quorlin ScrollCapture: frame cannot be joined (%1); the page ends at frame %2")
                   .arg(reason == ScrollStepMatch::Kind::ambiguous ? QStringLiteral("ambiguous")
                                                                   : QStringLiteral("no overlap"))
                   .arg(kept));
    if (isAutoMode_) {
        setStatus(L::t(QStringLiteral("페이지가 너무 멀리 넘어가 이어 붙일 수 없어요 · 프레임 %1에서 끝나요").arg(kept),
            QStringLiteral("The page moved too far to join · the capture ends at frame %1").arg(kept), QString()));
    } else {
        rejoinMessage_
            = L::t(QStringLiteral("너무 멀리 넘어가 이어 붙일 수 없어요 · 조금 위로 스크롤하세요 (지금 멈추면 프레임 %1까지)")
                       .arg(kept),
                QStringLiteral("Moved too far to join · scroll back up a little (stopping now ends at frame %1)")
                    .arg(kept),
                QString());
        setStatus(*rejoinMessage_);
    }
}

void ScrollCaptureController::reachFrameLimit(quint64 generation)
{
    const int kept = int(frames_.size());
    const int limit = isAutoMode_ ? steps_ : maxFrames_;
    quorlinLog(QStringLiteral("Quorlin ScrollCapture: frame limit reached (%1); the page ends at frame %2")
                   .arg(limit)
                   .arg(kept));
    setStatus(L::t(QStringLiteral("프레임 한도(%1)에 도달했어요 · 페이지는 여기, 프레임 %2에서 끝나요").arg(limit).arg(kept),
        QStringLiteral("Frame limit (%1) reached · the page ends here, at frame %2").arg(limit).arg(kept), QString()));
    endAfterNotice(generation);
}

void ScrollCaptureController::endAfterNotice(quint64 generation)
{
    // The page is complete: further scrolls take nothing, and the panel stays in place (no more
    // grabs hide it) while it is read.
    monitoring_ = false;
    QPointer<ScrollCaptureController> self(this);
    schedule(endNoticeSeconds, [self, generation] {
        if (self)
            self->loopEnded(generation);
    });
}

void ScrollCaptureController::loopEnded(quint64 generation)
{
    if (generation == generation_ && isCapturing_)
        stopAndStitch();
}

void ScrollCaptureController::stopAndStitch()
{
    if (finished_)
        return;
    if (!isCapturing_) {
        // A second stop while stitching ends the stitch early; what is joined is saved.
        if (stitch_)
            stitch_->stopEarly = true;
        return;
    }
    isCapturing_ = false;
    ++generation_;
    removeScrollActivityMonitors();
    if (panel_)
        panel_->setBusy(true);

    if (frames_.size() < 2) {
        quorlinLog(QStringLiteral("Quorlin ScrollCapture: insufficient frames (%1)").arg(frames_.size()));
        const QImage image = frames_.isEmpty() ? QImage() : frames_.first().image;
        frames_.clear();
        closePanel();
        if (image.isNull()) {
            finish(std::nullopt);
            return;
        }
        const CaptureSaving::Result saved = savePNG(image);
        CaptureSaving::deliver(image, saved, CaptureSaving::Clipboard::whenUnsaved);
        fileFailure_ = saved.failure;
        finish(saved.path);
        return;
    }

    auto job = std::make_shared<StitchJob>();
    stitch_ = job;
    const QList<ScrollCaptureFrame> frames = frames_;
    const double overlap = settings_.scrollCaptureOverlap();
    const qsizetype n = frames.size();
    const QString folder = env_.captureDirectory ? env_.captureDirectory() : QString();
    const QString name = fileName(env_.currentDateTime ? env_.currentDateTime() : QDateTime::currentDateTime());
    QPointer<ScrollCaptureController> self(this);
    QObject* gui = QCoreApplication::instance();
    auto run = env_.runInBackground ? env_.runInBackground : [](std::function<void()> work) {
        QThreadPool::globalInstance()->start(std::move(work));
    };
    run([self, job, frames, overlap, n, folder, name, gui] {
        const QImage image = ScrollImageStitcher::stitch(frames, overlap, [&](int i, int total) {
            QMetaObject::invokeMethod(gui, [self, job, i, total] {
                if (self && self->panel_ && self->stitch_ == job && !job->discard) {
                    self->setStatus(L::t(QStringLiteral("스티칭 중… %1/%2").arg(i).arg(total - 1),
                        QStringLiteral("Stitching… %1/%2").arg(i).arg(total - 1), QString()));
                }
            });
            return !job->stopEarly && !job->discard;
        });
        if (job->stopEarly || job->discard)
            quorlinLog(QStringLiteral("Quorlin ScrollCapture: stitch cancelled at %1 frames").arg(n));
        CaptureSaving::Result saved;
        if (!job->discard && !image.isNull()) {
            const QByteArray png = PngEncoder::encode(image, 6);
            if (!png.isEmpty())
                saved = CaptureSaving::write(folder, name, png, saveFailedLine());
        }
        QMetaObject::invokeMethod(gui, [self, job, image, saved] {
            if (job->discard || !self || self->stitch_ != job) {
                // Cancelled meanwhile: nobody is told of the file, so it does not stay.
                if (saved.path)
                    QFile::remove(*saved.path);
                return;
            }
            self->stitch_.reset();
            self->frames_.clear();
            self->closePanel();
            CaptureSaving::deliver(image, saved, CaptureSaving::Clipboard::whenUnsaved);
            self->fileFailure_ = saved.failure;
            self->finish(saved.path);
        });
    });
}

void ScrollCaptureController::cancel()
{
    if (finished_)
        return;
    isCapturing_ = false;
    ++generation_;
    removeScrollActivityMonitors();
    // Cancel also drops a running stitch: nothing is saved.
    if (stitch_) {
        stitch_->discard = true;
        stitch_.reset();
    }
    frames_.clear();
    closePanel();
    finish(std::nullopt);
}

void ScrollCaptureController::closePanel()
{
    if (!panel_)
        return;
    ScrollCaptureControlWindow* panel = panel_;
    panel_ = nullptr;
    panel->close();
    panel->deleteLater();
}

void ScrollCaptureController::finish(const std::optional<QString>& file)
{
    if (finished_)
        return;
    finished_ = true;
    // The listener goes before anyone is told: nothing refers to the controller afterwards.
    releaseMonitor();
    if (onFinished)
        onFinished(file);
}

QString ScrollCaptureController::fileName(const QDateTime& time)
{
    return QStringLiteral("Quorlin Shot - Scroll - ") + time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))
        + QStringLiteral(".png");
}

QString ScrollCaptureController::saveFailedLine()
{
    return QStringLiteral("Quorlin ScrollCapture: save failed — ");
}

CaptureSaving::Result ScrollCaptureController::savePNG(const QImage& image) const
{
    const QByteArray png = PngEncoder::encode(image, 6);
    if (png.isEmpty())
        return {};
    const QString folder = env_.captureDirectory ? env_.captureDirectory() : QString();
    const QString name = fileName(env_.currentDateTime ? env_.currentDateTime() : QDateTime::currentDateTime());
    return CaptureSaving::write(folder, name, png, saveFailedLine());
}
