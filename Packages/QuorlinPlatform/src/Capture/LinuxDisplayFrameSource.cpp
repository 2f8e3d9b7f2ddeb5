#include "Capture/LinuxDisplayFrameSource.h"

#include "Capture/OwnWindowRegistry.h"
#include "Capture/X11DamageTracker.h"
#include "Capture/X11FrameComposer.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A frame taken within this long of the owner's last move of the rectangle is held for its next
// move: an owner that follows the pointer moves the rectangle about once a display frame.
constexpr auto ownerMovesWithin = std::chrono::milliseconds(20);

double secondsNow()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Every window Qt creates comes from Qt's own X connection: its whole id range is ours.
void registerQtConnection()
{
#if QT_CONFIG(xcb)
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) {
            const xcb_setup_t* setup = xcb_get_setup(connection);
            OwnWindowRegistry::shared().addClientRange(setup->resource_id_base, setup->resource_id_mask);
        }
    }
#endif
}

// The picture is composed on a connection of its own: the windows the application has just
// shown, hidden or moved on Qt's connection are where it put them once the server has done what
// that connection asked (a round trip), not before. Only the GUI thread asks that of Qt's
// connection.
void serverCaughtUpWithApplication()
{
#if QT_CONFIG(xcb)
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return;
    if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection())
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
}

} // namespace

LinuxDisplayFrameSource::LinuxDisplayFrameSource(QObject* parent)
    : DisplayFrameSource(parent)
    , releaseTimer_(new QTimer(this))
{
    qRegisterMetaType<DisplayFrame>();
    registerQtConnection();
    releaseTimer_->setSingleShot(true);
    connect(releaseTimer_, &QTimer::timeout, this, &LinuxDisplayFrameSource::releaseIdleComposer);
}

void LinuxDisplayFrameSource::releaseIdleComposer()
{
    std::unique_ptr<X11FrameComposer> idle;
    {
        std::lock_guard lock(grabMutex_);
        if (!grabComposer_)
            return;
        const auto since = Clock::now() - grabComposerUsed_;
        if (since < idleRelease) {
            releaseTimer_->start(std::chrono::ceil<std::chrono::milliseconds>(idleRelease - since));
            return;
        }
        idle = std::move(grabComposer_);
    }
    // Closed outside the lock: a grab that comes meanwhile opens its own.
    idle.reset();
    // The buffers were the allocator's largest: hand their pages back.
    malloc_trim(0);
}

LinuxDisplayFrameSource::~LinuxDisplayFrameSource()
{
    stopStream();
    joinWorker();
}

bool LinuxDisplayFrameSource::hasCaptureAccess() const
{
    return true;
}

X11FrameComposer* LinuxDisplayFrameSource::grabComposer(Error* error) const
{
    if (grabComposer_ && grabComposer_->connectionLost())
        grabComposer_.reset();
    if (!grabComposer_) {
        grabComposer_ = X11FrameComposer::open(error);
        if (grabComposer_) {
            // The release waits on the source's thread (where its timer lives); a source on a
            // thread without an event loop keeps its connection, as it always did.
            QMetaObject::invokeMethod(
                releaseTimer_, [timer = releaseTimer_] { timer->start(idleRelease); }, Qt::AutoConnection);
        }
    }
    grabComposerUsed_ = Clock::now();
    return grabComposer_.get();
}

bool LinuxDisplayFrameSource::canLeaveOutOwnWindows() const
{
    std::lock_guard lock(grabMutex_);
    const X11FrameComposer* composer = grabComposer(nullptr);
    return composer && composer->canLeaveOutOwnWindows();
}

QImage LinuxDisplayFrameSource::grab(const QRect& rect, const QSize& outputSize, const Filter& filter, Error* error)
{
    serverCaughtUpWithApplication();
    QImage image;
    {
        std::lock_guard lock(grabMutex_);
        X11FrameComposer* composer = grabComposer(error);
        if (!composer)
            return {};
        image = composer->compose(rect, filter, error);
        composer->releaseSparePictures();
    }
    if (!image.isNull() && !outputSize.isEmpty() && outputSize != image.size())
        image = image.scaled(outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage LinuxDisplayFrameSource::grabWindow(quint32 windowId, Error* error, QRect* frame)
{
    std::lock_guard lock(grabMutex_);
    X11FrameComposer* composer = grabComposer(error);
    if (!composer)
        return {};
    return composer->composeWindow(windowId, error, frame);
}

QImage LinuxDisplayFrameSource::grabWindowThumbnail(quint32 windowId, int maximumWidth, Error* error)
{
    std::lock_guard lock(grabMutex_);
    X11FrameComposer* composer = grabComposer(error);
    if (!composer)
        return {};
    return composer->composeWindowThumbnail(windowId, maximumWidth, error);
}

void LinuxDisplayFrameSource::grabWindowThumbnails(const QList<quint32>& windowIds, int maximumWidth,
    const ThumbnailHandler& handler, const std::function<bool()>& stopped)
{
    std::lock_guard lock(grabMutex_);
    X11FrameComposer* composer = grabComposer(nullptr);
    if (!composer) {
        for (qsizetype i = 0; i < windowIds.size(); ++i)
            handler(int(i), QImage());
        return;
    }
    composer->composeWindowThumbnails(
        windowIds, maximumWidth,
        [&handler](int index, const QImage& thumbnail, const QString&) { handler(index, thumbnail); }, stopped);
}

std::optional<DisplayFrameSource::Error> LinuxDisplayFrameSource::startStream(
    const StreamConfiguration& configuration, FrameHandler handler)
{
    stopStream();
    joinWorker();

    Error error;
    std::unique_ptr<X11FrameComposer> composer = X11FrameComposer::open(&error);
    if (!composer)
        return error;
    StreamConfiguration effective = configuration;
    effective.sourceRect = configuration.sourceRect & composer->screenRect();
    if (effective.sourceRect.isEmpty())
        return Error { Error::Kind::noDisplay, QStringLiteral("the display lies outside the X screen") };
    if (effective.sourceRect != configuration.sourceRect && configuration.outputSize.isEmpty())
        effective.outputSize = effective.sourceRect.size();
    effective.outputSize = streamImageSize(effective);
    effective.maximumFramesPerSecond = std::clamp(configuration.maximumFramesPerSecond, 1, maximumFramesPerSecond);
    effective.queueDepth = std::max(1, configuration.queueDepth);

    {
        std::lock_guard lock(streamMutex_);
        stopRequested_ = false;
        regionMove_.reset();
    }
    {
        std::lock_guard lock(heldMutex_);
        heldFrame_.reset();
    }
    lastRegionMove_ = 0;
    framesInFlight_ = 0;
    const quint64 generation = ++generation_;
    streaming_ = true;
    worker_ = std::thread(
        [this, composer = std::move(composer), effective, handler = std::move(handler), generation]() mutable {
            runStream(std::move(composer), std::move(effective), std::move(handler), generation);
        });
    return std::nullopt;
}

void LinuxDisplayFrameSource::stopStream()
{
    {
        std::lock_guard lock(streamMutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    joinWorker();
    ++generation_;
    streaming_ = false;
}

bool LinuxDisplayFrameSource::isStreaming() const
{
    return streaming_;
}

void LinuxDisplayFrameSource::moveStreamRegion(const QPoint& topLeft)
{
    if (!streaming_)
        return;
    {
        std::lock_guard lock(streamMutex_);
        regionMove_ = topLeft;
    }
    // A stream at rest looks for changes only now and then: a move goes out at once. A stream
    // that follows a moving loupe takes the move at its next frame anyway; waking it for each
    // report of the pointer would only put it back to sleep until then.
    const auto now = Clock::now().time_since_epoch();
    lastRegionMove_ = now.count();
    const auto wakesIn = Clock::duration(nextWake_.load()) - now;
    if (wakesIn > Clock::duration(streamInterval_.load()))
        wake_.notify_one();
    // The frame held for this move, taken in the owner's turn.
    std::optional<DisplayFrame> held;
    {
        std::lock_guard lock(heldMutex_);
        if (heldFrame_ && heldGeneration_ == generation_)
            held = std::exchange(heldFrame_, std::nullopt);
    }
    if (held) {
        --framesInFlight_;
        emit frameReady(*held);
    }
}

void LinuxDisplayFrameSource::queueFrame(const DisplayFrame& frame, quint64 generation)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, frame] {
            // Frames of an earlier stream neither count nor arrive.
            if (generation != generation_ || !streaming_)
                return;
            --framesInFlight_;
            emit frameReady(frame);
        },
        Qt::QueuedConnection);
}

bool LinuxDisplayFrameSource::dropHeldFrame()
{
    std::lock_guard lock(heldMutex_);
    if (!heldFrame_)
        return false;
    heldFrame_.reset();
    --framesInFlight_;
    return true;
}

void LinuxDisplayFrameSource::joinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void LinuxDisplayFrameSource::runStream(std::unique_ptr<X11FrameComposer> composer, StreamConfiguration configuration,
    FrameHandler handler, quint64 generation)
{
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / configuration.maximumFramesPerSecond));
    auto due = Clock::now();
    quint64 sequence = 0;
    // When the latest capture (or the look for a change) started.
    Clock::time_point started = due;
    // A steady rate, but a frame that came late is not followed at once by the next: two captures
    // start at least nine tenths of an interval apart.
    const auto scheduleNext = [&] {
        due += interval;
        const auto earliest = started + interval * 9 / 10;
        if (due < earliest)
            due = earliest;
    };
    // A stream that waits for changes watches the screen through Damage; without it, it captures
    // every time and still delivers only changed pictures.
    // Where the pictures show none of our windows, their drawing changes nothing in them.
    const bool showsNoOwnWindow = configuration.filter.leaveOutOwnWindows
        && configuration.filter.keptOwnWindows.isEmpty() && !configuration.filter.keepsLessonToolWindows
        && !configuration.filter.onlyLeftOutOwnWindows && !configuration.filter.onlyPointerWindowsLeftOut
        && composer->canLeaveOutOwnWindows();
    // Where they leave out only the pointer's windows, the drawing of those changes nothing.
    const bool showsOwnWindowsButThePointers = configuration.filter.leaveOutOwnWindows
        && configuration.filter.onlyPointerWindowsLeftOut && composer->canLeaveOutOwnWindows();
    const X11DamageTracker::OwnWindows watching = showsOwnWindowsButThePointers
        ? X11DamageTracker::OwnWindows::onlyPointerWindowsLeftOut
        : showsNoOwnWindow ? X11DamageTracker::OwnWindows::leftOut
                           : X11DamageTracker::OwnWindows::counted;
    std::unique_ptr<X11DamageTracker> damage
        = configuration.onlyWhenChanged ? X11DamageTracker::open(watching) : nullptr;
    const QRect screen = composer->screenRect();
    // Looked at again now and then: a pointer halo's place is learnt once the pointer has left
    // it, and a wallpaper may change. A stream of part of the screen (the loupe's) looks again
    // only where its rectangle went since the last look, with a margin of a quarter of its size:
    // the places our loupe has left lie there, and reading the whole screen (and each of our
    // full-display windows) costs tens of times more.
    // A stream of part of the screen looks a third as often: it follows a loupe that moves with
    // the pointer, so it takes a picture at every frame, and each look costs a read of its whole
    // path and of our windows on it.
    const bool partOfScreen = configuration.sourceRect.isValid() && configuration.sourceRect != screen;
    const int framesBetweenDesktopLooks = partOfScreen ? 270 : 90;
    composer->watchWindowStack();
    // A look that taught nothing (a window changed in a way that leaves unknown where it showed
    // while the screen was read) is made again a few frames later, then less and less soon, until
    // one does: until then every picture beneath our windows is made up from the pixels around it.
    bool desktopLearnt = composer->learnDesktopBackground(configuration.filter);
    bool screenLearnt = desktopLearnt;
    int looksFailed = desktopLearnt ? 0 : 1;
    // Where the last picture made up places of the desktop never seen (a window of ours came up
    // over them while the screen was read), the next look at where the stream went comes within a
    // second: the loupe has moved on from there by then.
    bool madeUp = false;
    const auto nextLookAfter = [&] {
        if (!desktopLearnt)
            return std::min(framesBetweenDesktopLooks, 2 << std::min(looksFailed, 7));
        return madeUp ? std::min(framesBetweenDesktopLooks, configuration.maximumFramesPerSecond * 2 / 3 + 1)
                      : framesBetweenDesktopLooks;
    };
    int framesSinceDesktopLook = 0;
    QRect swept = configuration.sourceRect;
    QImage lastImage;
    int looksAtRest = 0;
    streamInterval_ = interval.count();
    for (;;) {
        std::optional<QPoint> moved;
        {
            std::unique_lock lock(streamMutex_);
            nextWake_ = due.time_since_epoch().count();
            wake_.wait_until(lock, due, [this] { return stopRequested_ || regionMove_.has_value(); });
            if (stopRequested_)
                return;
            // A move wakes a stream at rest at once, but a moving loupe is followed at the
            // stream's pace, not at the pointer's.
            const auto earliest = started + interval * 9 / 10;
            if (regionMove_ && Clock::now() < earliest
                && wake_.wait_until(lock, earliest, [this] { return stopRequested_; }))
                return;
            moved = std::exchange(regionMove_, std::nullopt);
        }
        // The owner did not move the rectangle again since the last frame (the pointer came to
        // rest): that frame never reached it, and the one taken now, newer, goes instead.
        if (dropHeldFrame())
            lastImage = QImage();
        started = Clock::now();
        // Woken early by a move: the rate counts from here.
        if (moved && due > started)
            due = started;
        if (moved) {
            // Keep the size; stay on the screen.
            QRect& rect = configuration.sourceRect;
            rect.moveTopLeft(QPoint(
                std::clamp(moved->x(), screen.left(), std::max(screen.left(), screen.right() + 1 - rect.width())),
                std::clamp(moved->y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - rect.height()))));
        }
        if (configuration.onlyWhenChanged) {
            // A moved rectangle is taken anyway: its drawing is left for the first look at rest
            // (which then takes one picture more than needed, and delivers it only if it differs).
            // Where the last picture made up places beneath our windows, the next ones are taken
            // anyway: the places come to be seen as our windows move off them.
            const bool changedBeneath = damage && damage->takeDamage(configuration.sourceRect);
            const bool drawn = moved || lastImage.isNull() || !damage || changedBeneath || madeUp;
            if (!drawn) {
                composer->readPendingEvents();
                scheduleNext();
                // At rest (nothing drawn for half a second), looks go out a tenth as often: a
                // move wakes the stream at once, and a change beneath shows a little later.
                if (++looksAtRest >= int(configuration.maximumFramesPerSecond / 2))
                    due = std::max(due, started + interval * 10);
                continue;
            }
            // Moves wake the stream themselves: a loupe gliding over a still desktop leaves the
            // looks for changes at their resting pace.
            if (!moved || changedBeneath || madeUp)
                looksAtRest = 0;
        }
        swept |= configuration.sourceRect;
        if (++framesSinceDesktopLook >= nextLookAfter()) {
            framesSinceDesktopLook = 0;
            // Until a look at the whole screen succeeded, the looks are at the whole screen.
            const QRect look = partOfScreen && screenLearnt
                ? swept.adjusted(-configuration.sourceRect.width() / 4, -configuration.sourceRect.height() / 4,
                    configuration.sourceRect.width() / 4, configuration.sourceRect.height() / 4)
                : QRect();
            desktopLearnt = composer->learnDesktopBackground(configuration.filter, look);
            looksFailed = desktopLearnt ? 0 : looksFailed + 1;
            screenLearnt = screenLearnt || desktopLearnt;
            if (desktopLearnt)
                swept = configuration.sourceRect;
        }
        DisplayFrame frame;
        frame.timestamp = secondsNow();
        Error error;
        frame.image = composer->compose(configuration.sourceRect, configuration.filter, &error);
        madeUp = composer->lastPictureMadeUpDesktop();
        if (frame.image.isNull()) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, description = error.description] {
                    if (generation != generation_)
                        return;
                    streaming_ = false;
                    emit streamFailed(description);
                },
                Qt::QueuedConnection);
            return;
        }
        if (frame.image.size() != configuration.outputSize)
            frame.image = frame.image.scaled(configuration.outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (configuration.onlyWhenChanged) {
            // Our own windows drawing over the rectangle leave its picture as it was.
            if (!moved && frame.image == lastImage) {
                scheduleNext();
                continue;
            }
        }
        frame.sourceRect = configuration.sourceRect;
        frame.sequence = ++sequence;
        if (handler)
            handler(frame);
        if (framesInFlight_.load() < configuration.queueDepth) {
            ++framesInFlight_;
            // What the owner last got; a dropped frame is not it.
            lastImage = frame.image;
            // An owner that moves the rectangle with the pointer takes the frame with its next
            // move; queued, the frame would wake its thread once more.
            const auto sinceMove = Clock::now().time_since_epoch() - Clock::duration(lastRegionMove_.load());
            if (sinceMove < ownerMovesWithin) {
                std::lock_guard lock(heldMutex_);
                heldFrame_ = frame;
                heldGeneration_ = generation;
            } else {
                queueFrame(frame, generation);
            }
        }
        scheduleNext();
    }
}
